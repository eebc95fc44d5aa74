// Deadlines that tests may shorten: a stand-in encoder that hangs on
// purpose, or a screensaver's first moments, then cost a fraction of the
// time.
#pragma once

#include <chrono>

#include "host/process/environment.h"

namespace host {

// `limit`, divided by N when FISHTANK_TEST_DEADLINE_DIVISOR=N (N > 1) is in
// the environment: for tests only.
std::chrono::milliseconds testScaled(std::chrono::milliseconds limit, const Environment& env = processEnvironment);

}  // namespace host
