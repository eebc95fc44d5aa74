/*
 * Compresses bytes into a zlib stream in a buffer that is reused from call to call, and computes
 * CRC-32 checksums.
 */
#include "host/files/deflate.h"

#include <zlib.h>

#include <vector>

namespace host {

struct Deflater::State {
  std::vector<uint8_t> room;
};

Deflater::Deflater() : state_(std::make_unique<State>()) {}
Deflater::~Deflater() = default;

// zlib's default level, with the same filters as on Linux.
std::span<const uint8_t> Deflater::zlibStream(std::span<const uint8_t> data) {
  // The worst-case size, so the output fits; compress2() then lowers it to the bytes written.
  uLongf size = compressBound(uLong(data.size()));
  state_->room.resize(size);
  if (compress2(state_->room.data(), &size, data.data(), uLong(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK) return {};
  return {state_->room.data(), size_t(size)};
}

uint32_t crc32(std::span<const uint8_t> data) { return uint32_t(::crc32(0, data.data(), uInt(data.size()))); }

}  // namespace host
