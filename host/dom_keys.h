// The browser's physical key names (KeyboardEvent.code) as the PC keyboard
// sends them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

// The set-1 bytes for pressing or releasing the key: one code, after an
// 0xE0 prefix for the extended keys; empty for a key the PC has not.
std::vector<uint8_t> setOneCodesForDomKey(std::string_view code, bool release);

}  // namespace host
