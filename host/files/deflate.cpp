#include "host/files/deflate.h"

#include <libdeflate.h>

#include <memory>

namespace host {
namespace {

// At level 6 with the Up filter libdeflate encodes a rendered frame about
// three times as fast as zlib at level 6 with adaptive filters, in an eighth
// more bytes; zlib at its fastest level is no faster and half as large
// again (docs/performance.md).
constexpr int COMPRESSION_LEVEL = 6;

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor for each encoding thread.
libdeflate_compressor* compressor() {
  thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> c(libdeflate_alloc_compressor(COMPRESSION_LEVEL));
  return c.get();
}

}  // namespace

std::span<const uint8_t> zlibStream(std::span<const uint8_t> data) {
  libdeflate_compressor* c = compressor();
  if (c == nullptr) return {};
  // Room for the worst case, never filled in advance: only the pages the
  // compressor writes are ever touched.
  thread_local std::unique_ptr<uint8_t[]> room;
  thread_local size_t roomSize = 0;
  const size_t bound = libdeflate_zlib_compress_bound(c, data.size());
  if (roomSize < bound) {
    room.reset(new uint8_t[bound]);
    roomSize = bound;
  }
  return {room.get(), libdeflate_zlib_compress(c, data.data(), data.size(), room.get(), roomSize)};
}

uint32_t crc32(std::span<const uint8_t> data) { return libdeflate_crc32(0, data.data(), data.size()); }

}  // namespace host
