// The credits in text mode, unrolled from one scan line a row to full height.
#pragma once

namespace app {

inline constexpr int FAREWELL_STEP_RETRACES = 3;

// Text mode, the credits through DOS, the growth of the character rows; then
// the process ends with return code 0.
[[noreturn]] void showFarewell();

}  // namespace app
