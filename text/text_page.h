// STUB: replaced by the text work.
#pragma once
#include <cstdint>
#include <span>
namespace text {
void showTextPage(std::span<const uint8_t> page);
}  // namespace text
