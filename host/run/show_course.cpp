/*
 * Runs the program, then perhaps the prompt; `stopped` is asked first, so programEnded never hears
 * of a stopped program.
 */
#include "host/run/show_course.h"

#include "app/intro.h"

namespace host {

ShowEnd runShow(vpc::VirtualPc& pc, const std::function<bool()>& stopped,
                const std::function<bool(int code)>& programEnded) {
  ShowEnd end{pc.run(app::startProgram), std::nullopt};
  if (!stopped() && programEnded(end.programCode)) end.promptCode = pc.runPrompt();
  return end;
}

}  // namespace host
