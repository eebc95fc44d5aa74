#include "host/files/deflate.h"

#include <zlib.h>

#include <vector>

namespace host {

// zlib's default level, with the same filters as on Linux.
std::span<const uint8_t> zlibStream(std::span<const uint8_t> data) {
  thread_local std::vector<uint8_t> room;
  uLongf size = compressBound(uLong(data.size()));
  room.resize(size);
  if (compress2(room.data(), &size, data.data(), uLong(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK) return {};
  return {room.data(), size_t(size)};
}

uint32_t crc32(std::span<const uint8_t> data) { return uint32_t(::crc32(0, data.data(), uInt(data.size()))); }

}  // namespace host
