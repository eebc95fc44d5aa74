// Exact virtual time.
//
// One unit of virtual time divides every clock of the machine: the timer's
// 1,193,182 Hz input, the VGA dot clocks of 25.175 MHz (mode 0x13) and
// 28.322 MHz (text mode) and the microsecond used for bus cycles. Time is a
// 128-bit count of these units, so it neither drifts nor overflows.
#pragma once

#include <cstdint>

#include "platform/uint128.h"

namespace vpc {

// The compiler's own 128-bit integer where it has one (64-bit targets), else
// Uint128, which computes the same; FISHTANK_PORTABLE_TICKS picks Uint128
// everywhere, to show that the show does not change with it.
#if defined(__SIZEOF_INT128__) && !defined(FISHTANK_PORTABLE_TICKS)
__extension__ typedef unsigned __int128 Ticks;
#else
using Ticks = Uint128;
#endif
static_assert(sizeof(Ticks) == 16);

inline constexpr uint64_t UNITS_PER_SECOND = 8'507'463'427'057'000'000ULL;

inline constexpr uint64_t PIT_HZ = 1'193'182;
inline constexpr uint64_t UNITS_PER_PIT_CLOCK = UNITS_PER_SECOND / PIT_HZ;
static_assert(UNITS_PER_PIT_CLOCK * PIT_HZ == UNITS_PER_SECOND);

inline constexpr uint64_t DOT_HZ_MODE13 = 25'175'000;
inline constexpr uint64_t DOT_HZ_TEXT = 28'322'000;
inline constexpr uint64_t UNITS_PER_DOT_MODE13 = UNITS_PER_SECOND / DOT_HZ_MODE13;
inline constexpr uint64_t UNITS_PER_DOT_TEXT = UNITS_PER_SECOND / DOT_HZ_TEXT;
static_assert(UNITS_PER_DOT_MODE13 * DOT_HZ_MODE13 == UNITS_PER_SECOND);
static_assert(UNITS_PER_DOT_TEXT * DOT_HZ_TEXT == UNITS_PER_SECOND);

inline constexpr uint64_t UNITS_PER_MICROSECOND = UNITS_PER_SECOND / 1'000'000;
static_assert(UNITS_PER_MICROSECOND * 1'000'000 == UNITS_PER_SECOND);

// Every port access (IN or OUT) takes one microsecond, about one ISA bus
// cycle with its wait states. A BIOS or DOS service call costs the same on
// entry, plus the port accesses it makes.
inline constexpr uint64_t PORT_ACCESS_TIME = UNITS_PER_MICROSECOND;

}  // namespace vpc
