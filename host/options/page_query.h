// What the browser page's address asks for: ?pause-at=N, ?key=NAME@F[+D]
// (repeatable), ?scaling=integer|sharp|nearest, ?scanlines, ?digest and
// ?digest-range=F:L, read by the command line's rows for --pause-at, --key,
// --scaling, --scanlines, --digest and --digest-range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture/scaling.h"
#include "host/run/frame_range.h"
#include "host/run/run_script.h"

namespace host {

struct PageSettings {
  std::optional<uint64_t> pauseAt = {};
  std::vector<KeyPress> keys = {};
  Scaling scaling = Scaling::sharp;
  bool scanlines = false;
  bool digest = false;                         // the pixels' digest kept (?digest, or ?digest-range)
  std::optional<FrameRange> digestRange = {};  // each of these frames' own digest too
  std::string error = {};                      // one line naming the problem; empty when the address is good
};

// The query part of the address, with or without its "?". Other parameters
// are left to the site. A "+" is a "+", as in --key, not a space.
PageSettings parsePageQuery(std::string_view query);

}  // namespace host
