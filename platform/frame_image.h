// One display frame as the monitor showed it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace vpc {

// Memory for a picture. It starts on a cache line, so that each block of
// dots the scan-out redraws fills whole lines and touches no more of them.
// The monitor's own picture, which the scan-out and the window touch all
// over every frame, is asked for in huge pages where the system grants them
// (frame_image.cpp says why); a copy of it is in ordinary pages, since
// copies come and go a frame at a time.
void* allocatePicture(size_t bytes, bool hugePages);
void freePicture(void* p, size_t bytes, bool hugePages);

template <class T>
struct PictureAllocator {
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  bool hugePages = false;
  PictureAllocator() = default;
  explicit PictureAllocator(bool inHugePages) : hugePages(inHugePages) {}
  template <class U>
  PictureAllocator(const PictureAllocator<U>& other) : hugePages(other.hugePages) {}
  PictureAllocator select_on_container_copy_construction() const { return {}; }
  T* allocate(size_t n) { return static_cast<T*>(allocatePicture(n * sizeof(T), hugePages)); }
  void deallocate(T* p, size_t n) { freePicture(p, n * sizeof(T), hugePages); }
  template <class U>
  bool operator==(const PictureAllocator<U>& other) const {
    return hugePages == other.hugePages;
  }
};

// What of a frame is captured: the picture as the monitor showed it, the
// screen bytes with their palette (mode 0x13), both, or nothing.
enum class Capture { none, rendered, raw, both };
constexpr bool includesRendered(Capture c) { return c == Capture::rendered || c == Capture::both; }
constexpr bool includesRaw(Capture c) { return c == Capture::raw || c == Capture::both; }

// The changes of one line: it is cut into CHANGE_BLOCKS blocks of equal
// width (16 dots in mode 0x13, two characters in text mode), and bit b is
// set when block b may differ from the frame before.
using BlockMask = uint64_t;
inline constexpr int CHANGE_BLOCKS = 40;
inline constexpr BlockMask ALL_CHANGED = (BlockMask(1) << CHANGE_BLOCKS) - 1;
static_assert(CHANGE_BLOCKS < 64);

struct FrameImage {
  uint64_t number = 0;
  uint8_t mode = 0x03;
  bool hasRendered = false;
  int width = 0;                                          // 640 in mode 0x13, 720 in text mode
  int height = 0;                                         // 400
  std::vector<uint32_t, PictureAllocator<uint32_t>> rgb;  // 0x00RRGGBB, row by row
  // When the previous frame was rendered too, in the same mode: per line,
  // the blocks in which it may differ from that frame. Elsewhere it is the
  // same.
  bool changesKnown = false;
  std::array<BlockMask, 400> changedBlocks{};
  bool hasRaw = false;                    // mode 0x13 only
  std::array<uint8_t, 64000> raw{};       // the Screen bytes as scanned
  std::array<uint8_t, 768> rawPalette{};  // 6-bit DAC values at the frame's start
};

}  // namespace vpc
