// The colours of the frames a GIF of a headless run will take, found by
// running the show once beforehand, without writing anything: the run is
// exact, so the second run shows the same frames, and one colour table can
// then serve the whole file.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/virtual_pc.h"

namespace host {

struct Options;

// The colours, at most 256; empty when there are more, or when a signal
// stopped the run. `config` is the run's machine; DOS output is dropped.
// `frameBegins` hears of each frame's start, as runCourse() says.
std::vector<uint32_t> surveyGifColours(const Options& options, vpc::MachineConfig config,
                                       const std::function<void(uint64_t)>& frameBegins = {});

}  // namespace host
