// The compression inside PNG files: a zlib stream, and the CRC-32 of a
// chunk. libdeflate on Linux; zlib on Windows, whose streams differ in
// their bytes but not in what they decode to.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace host {

// Compresses into room it keeps for its next stream: a thread that writes
// many pictures holds one and allocates only when a picture needs more.
// (Not thread_local buffers: in the MinGW build their destructors, run as a
// writing thread ended, read freed memory and crashed the program.)
class Deflater {
 public:
  Deflater();
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // `data` as a zlib stream, valid until the next call; empty when out of
  // memory.
  std::span<const uint8_t> zlibStream(std::span<const uint8_t> data);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

uint32_t crc32(std::span<const uint8_t> data);

}  // namespace host
