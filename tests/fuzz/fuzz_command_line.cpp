// The command-line parser with arbitrary arguments (the input split at NUL
// bytes): a good line gives options that hold together, a bad one a single
// line naming the problem.
//
// Build and run as tests/fuzz/fuzz_text_page.cpp says.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/options/options.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// Each value as parsed; and for a run (--help and --version end the parse
// where they stand), the options together.
void checkGood(const host::Options& o) {
  if (o.frames) require(*o.frames >= 1 && *o.frames <= host::MAX_FRAME_COUNT);
  for (const host::KeyPress& k : o.keys) {
    require(k.duration >= 1);
    require(k.scanCode != 0 && k.scanCode < 0x80);
  }
  if (o.action != host::Action::run) return;
  for (const host::KeyPress& k : o.keys)
    if (o.frames) require(k.frame < *o.frames);
  require((o.capture == vpc::Capture::none) == o.captureDir.empty());
  if (o.captureRange) require(o.capture != vpc::Capture::none);
  const host::FrameRange r = o.effectiveCaptureRange();
  require(r.first <= r.last && r.last <= host::MAX_CAPTURE_FRAME);
  if (o.frames) require(r.last < *o.frames);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string_view> args;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= all.size() && args.size() < 64) {
    const size_t end = std::min(all.find('\0', start), all.size());
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  const host::ParseResult r = host::parseCommandLine(args);
  if (r.ok()) {
    checkGood(r.options);
  } else {
    // One line, whatever bytes the arguments hold.
    require(r.error.find_first_of("\n\r") == std::string::npos);
    require(!r.error.empty());
  }
  // Pure: the same line, the same answer.
  require(host::parseCommandLine(args).error == r.error);
  return 0;
}
