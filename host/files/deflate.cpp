#include "host/files/deflate.h"

#include <libdeflate.h>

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

}  // namespace

struct Deflater::State {
  std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor{libdeflate_alloc_compressor(COMPRESSION_LEVEL)};
  // Room for the worst case, never filled in advance: only the pages the
  // compressor writes are ever touched.
  std::unique_ptr<uint8_t[]> room;
  size_t roomSize = 0;
};

Deflater::Deflater() : state_(std::make_unique<State>()) {}
Deflater::~Deflater() = default;

std::span<const uint8_t> Deflater::zlibStream(std::span<const uint8_t> data) {
  libdeflate_compressor* c = state_->compressor.get();
  if (c == nullptr) return {};
  const size_t bound = libdeflate_zlib_compress_bound(c, data.size());
  if (state_->roomSize < bound) {
    state_->room.reset(new uint8_t[bound]);
    state_->roomSize = bound;
  }
  return {state_->room.get(),
          libdeflate_zlib_compress(c, data.data(), data.size(), state_->room.get(), state_->roomSize)};
}

uint32_t crc32(std::span<const uint8_t> data) { return libdeflate_crc32(0, data.data(), data.size()); }

}  // namespace host
