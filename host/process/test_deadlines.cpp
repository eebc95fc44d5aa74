/*
 * Shortens a deadline by a divisor from the environment.
 */
#include "host/process/test_deadlines.h"

#include <cstdlib>

namespace host {

std::chrono::milliseconds testScaled(std::chrono::milliseconds limit, const Environment& env) {
  const char* divisor = env("FISHTANK_TEST_DEADLINE_DIVISOR");
  const long n = divisor != nullptr ? std::strtol(divisor, nullptr, 10) : 1;
  // Text without a number parses as 0, which keeps the limit whole.
  return n > 1 ? limit / n : limit;
}

}  // namespace host
