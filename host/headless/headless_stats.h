// The headless run's figures for --stats: how far the machine ran, in
// virtual and in wall time, and the memory the process took.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace host {

struct HeadlessFigures {
  uint64_t frames = 0;  // display frames completed
  vpc::Ticks virtualTime = 0;
  double wallSeconds = 0;  // from the machine's start to its stop
  uint64_t peakKib = 0;    // the process's largest resident set
};

// The process's largest resident set so far, in KiB.
uint64_t peakResidentKib();

// "fishtank: stats: 3000 frames, 42.804 s of virtual time in 19.31 ms of
// wall time (155360 frames a second, 2217 times real time); peak memory
// 8.2 MiB"; wall times from a second on in seconds.
std::string headlessStatsLine(const HeadlessFigures& figures);

}  // namespace host
