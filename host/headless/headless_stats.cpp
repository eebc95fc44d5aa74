/*
 * Asks the platform for the process's peak memory and formats it with the run's frames and times
 * as the --stats line.
 */
#include "host/headless/headless_stats.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h.
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include <cstdio>

namespace host {

uint64_t peakResidentKib() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  // A failed query gives 0, which the line prints as 0.0 MiB.
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return uint64_t(counters.PeakWorkingSetSize) / 1024;
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return uint64_t(usage.ru_maxrss);
#endif
}

std::string headlessStatsLine(const HeadlessFigures& f) {
  const double virtualSeconds = double(f.virtualTime) / double(vpc::UNITS_PER_SECOND);
  // Keeps the two divisions below finite when no time was measured; the wall time itself is still
  // printed as given.
  const double wall = f.wallSeconds > 0 ? f.wallSeconds : 1e-9;
  char wallText[32];
  // For example 0.01931 gives "19.31 ms" and 1.5 gives "1.500 s".
  if (f.wallSeconds >= 1)
    std::snprintf(wallText, sizeof wallText, "%.3f s", f.wallSeconds);
  else
    std::snprintf(wallText, sizeof wallText, "%.2f ms", f.wallSeconds * 1000);
  char line[256];
  std::snprintf(line, sizeof line,
                "fishtank: stats: %llu frames, %.3f s of virtual time in %s of wall time (%.0f frames a second, %.0f "
                "times real time); peak memory %.1f MiB",
                static_cast<unsigned long long>(f.frames), virtualSeconds, wallText, double(f.frames) / wall,
                virtualSeconds / wall, double(f.peakKib) / 1024.0);
  return line;
}

}  // namespace host
