// STUB: the pages' texts, replaced by the text work.
#pragma once
#include <array>
#include <cstdint>
namespace assets {
inline constexpr std::array<uint8_t, 2> OPENING_PAGE = {'^', '$'};
inline constexpr std::array<uint8_t, 2> CLOSING_PAGE = {'^', '$'};
}  // namespace assets
