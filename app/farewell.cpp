#include "app/farewell.h"
#include "platform/pc.h"
namespace app {
void showFarewell() {
  pc::setVideoMode(0x03);
  pc::exitProgram(0);
}
}  // namespace app
