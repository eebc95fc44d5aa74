/*
 * Gathers a window's run figures and prints them as one line. takenIn sums changed and total
 * blocks and presented counts shown frames; print joins these with the pacer's sums, the process's
 * CPU use and the wall time up to the call. Nothing is reset, so the figures cover the object's
 * whole life.
 */
#include "host/window/window_stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace host {
namespace {

double secondsOf(WindowStats::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

void WindowStats::takenIn(const FrameView& frame) {
  for (const BlockMask m : frame.changed) changedBlocks_ += unsigned(std::popcount(m));
  blocks_ += frame.changed.size() * CHANGE_BLOCKS;
}

void WindowStats::presented(Clock::time_point when) {
  if (presented_++ == 0) firstShown_ = when;
}

void WindowStats::print(const PacingStats& p, Clock::time_point processStart, const std::string& renderer) const {
  const double frames = double(std::max<uint64_t>(p.frames, 1));
  // Dividing by 1000 gives microseconds: a lateSum of 3,000,000 over 1,000 frames is 3.
  // lateSquares has no such division, so it must already be in squared microseconds.
  const double meanUs = double(p.lateSum) / frames / 1000.0;
  // Rounding can take the variance just below zero, where sqrt would give NaN.
  const double sdUs = std::sqrt(std::max(0.0, double(p.lateSquares) / frames - meanUs * meanUs));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // User and system time of all threads together, so the share of one core can pass 100 %.
  const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const double wall = secondsOf(Clock::now() - processStart);
  const double startUp = presented_ > 0 ? secondsOf(firstShown_ - processStart) * 1000.0 : 0.0;
  std::fprintf(stderr,
               "fishtank: stats: renderer %s; %llu frames started, %llu presented; frame start lateness mean %.0f us,"
               " sd %.0f us, max %.0f us; %.1f %% of the picture changed a frame;"
               " first frame shown %.1f ms after start; CPU %.3f s in %.1f s (%.2f %% of one core)\n",
               renderer.c_str(), static_cast<unsigned long long>(p.frames), static_cast<unsigned long long>(presented_),
               meanUs, sdUs, double(p.lateMax) / 1000.0,
               blocks_ > 0 ? 100.0 * double(changedBlocks_) / double(blocks_) : 0.0, startUp, cpu, wall,
               wall > 0 ? 100.0 * cpu / wall : 0.0);
}

}  // namespace host
