// The compression inside PNG files: a zlib stream, and the CRC-32 of a
// chunk. libdeflate on Linux; zlib on Windows, whose streams differ in
// their bytes but not in what they decode to.
#pragma once

#include <cstdint>
#include <span>

namespace host {

// `data` as a zlib stream, in a buffer of the calling thread's that the
// thread's next call reuses; empty when out of memory.
std::span<const uint8_t> zlibStream(std::span<const uint8_t> data);

uint32_t crc32(std::span<const uint8_t> data);

}  // namespace host
