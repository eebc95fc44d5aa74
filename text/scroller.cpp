#include "text/scroller.h"
namespace text {
void updateScroller() {}
}  // namespace text
