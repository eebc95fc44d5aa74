// The console messages of the start-up.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace assets {

namespace detail {
template <size_t N>
constexpr std::array<uint8_t, N - 1> bytes(const char (&s)[N]) {
  std::array<uint8_t, N - 1> out{};
  for (size_t i = 0; i + 1 < N; ++i) out[i] = uint8_t(s[i]);
  return out;
}
}  // namespace detail

// Lines break LF first, then CR; DOS prints up to the "$".
inline constexpr auto VGA_REQUIRED_MESSAGE = detail::bytes("\n\rYou need a VGA card to run this piece of code.\n\r$");
static_assert(VGA_REQUIRED_MESSAGE.size() == 51);

inline constexpr auto NOT_ENOUGH_MEMORY_MESSAGE = detail::bytes("\n\rNot enough memory.\n\r$");

}  // namespace assets
