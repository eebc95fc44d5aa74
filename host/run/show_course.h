// The course of a show, the same in every host: the program runs; once it has
// ended of itself the host hears of it, and DOS's prompt follows with the
// program's last screen until the host stops the run.
#pragma once

#include <functional>
#include <optional>

#include "platform/virtual_pc.h"

namespace host {

struct ShowEnd {
  int programCode = 0;            // the program's exit code, or that of what stopped it
  std::optional<int> promptCode;  // what stopped DOS's prompt, if it ran
};

// Runs the show on `pc`, whose observer is the host. `stopped` says whether
// the host stopped the program; `programEnded` hears the exit code of a
// program that ended of itself and says whether the prompt follows.
ShowEnd runShow(vpc::VirtualPc& pc, const std::function<bool()>& stopped,
                const std::function<bool(int code)>& programEnded);

}  // namespace host
