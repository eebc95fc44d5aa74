#include "platform/frame_image.h"

#include <cstdlib>
#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define FISHTANK_PICTURE_HUGE_PAGES 1
#endif

namespace vpc {
namespace {

constexpr std::align_val_t CACHE_LINE{64};

#ifdef FISHTANK_PICTURE_HUGE_PAGES
// In the window each frame follows a sleep in which other work has taken
// the TLB. In one 2 MiB page the picture needs one TLB entry where in 4 KiB
// pages it needs 250 to 280, which the window measurably gains from
// (docs/performance.md). A smaller buffer is not worth a huge page.
constexpr size_t HUGE_PAGE = size_t(2) << 20;
constexpr size_t HUGE_FROM = size_t(512) << 10;
size_t inHugePages(size_t bytes) { return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE; }
#endif

}  // namespace

void* allocatePicture(size_t bytes, [[maybe_unused]] bool hugePages) {
#ifdef FISHTANK_PICTURE_HUGE_PAGES
  if (hugePages && bytes >= HUGE_FROM) {
    void* p = std::aligned_alloc(HUGE_PAGE, inHugePages(bytes));
    if (p == nullptr) throw std::bad_alloc();
    // Only a request: with transparent huge pages off, the pages are the
    // usual ones.
    madvise(p, inHugePages(bytes), MADV_HUGEPAGE);
    return p;
  }
#endif
  return ::operator new(bytes, CACHE_LINE);
}

void freePicture(void* p, [[maybe_unused]] size_t bytes, [[maybe_unused]] bool hugePages) {
#ifdef FISHTANK_PICTURE_HUGE_PAGES
  if (hugePages && bytes >= HUGE_FROM) {
    std::free(p);
    return;
  }
#endif
  ::operator delete(p, CACHE_LINE);
}

}  // namespace vpc
