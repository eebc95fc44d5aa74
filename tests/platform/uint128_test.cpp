// The portable 128-bit integer that counts virtual time where the compiler
// has none: exact results worked out beforehand, which every target checks,
// and on targets that have unsigned __int128, random operations of every
// kind against it.
#include "platform/uint128.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <utility>

namespace {

using vpc::Uint128;
using Halves = std::pair<uint64_t, uint64_t>;

Halves halves(Uint128 v) { return {v.high(), v.low()}; }

TEST(PlatformUint128, GivesTheWorkedOutResults) {
  struct Case {
    Halves a;
    char op;
    Halves b;
    Halves result;
  };
  // A year of virtual time, and the same in nanoseconds as the pacer
  // reckons it; quotients by divisors of 128 and of 64 bits, a product that
  // wraps, and the carries and borrows between the halves.
  constexpr Case CASES[] = {
      {{0x0000000000009ba6, 0xdc51f268f1e16000}, '*', {0, 365}, {0x0000000000ddece8, 0x20d69fa0de55e000}},
      {{0x0033abc9202461cf, 0x73f879b882c00000}, '/', {0, 0x761094e9955c1e40}, {0, 31'536'000'000'000'000}},
      {{0xfedcba9876543210, 0x0123456789abcdef}, '/', {0x8000000000000001, 3}, {0, 1}},
      {{0xfedcba9876543210, 0x0123456789abcdef},
       '%',
       {0x8000000000000001, 3},
       {0x7edcba987654320f, 0x0123456789abcdec}},
      {{0x0123456789abcdef, 0xfedcba9876543210}, '/', {0, 0xfffffffffffffffb}, {0, 0x0123456789abcdf0}},
      {{0x0123456789abcdef, 0xfedcba9876543210}, '%', {0, 0xfffffffffffffffb}, {0, 0x048d159e26af37c0}},
      {{0x0123456789abcdef, 0xfedcba9876543210},
       '*',
       {0xfedcba9876543210, 0x0123456789abcdef},
       {0xbcb448e0e2b4bd63, 0x2236d88fe5618cf0}},
      {{0, 0xffffffffffffffff}, '+', {0, 1}, {1, 0}},
      {{1, 0}, '-', {0, 1}, {0, 0xffffffffffffffff}},
      {{0, 0}, '-', {0, 1}, {0xffffffffffffffff, 0xffffffffffffffff}},
  };
  for (const Case& c : CASES) {
    const Uint128 a = Uint128::fromHalves(c.a.first, c.a.second), b = Uint128::fromHalves(c.b.first, c.b.second);
    const Uint128 got = c.op == '+' ? a + b : c.op == '-' ? a - b : c.op == '*' ? a * b : c.op == '/' ? a / b : a % b;
    EXPECT_EQ(halves(got), c.result) << std::hex << c.a.first << ':' << c.a.second << ' ' << c.op << ' ' << c.b.first
                                     << ':' << c.b.second;
  }
  EXPECT_EQ(halves(Uint128(int64_t(-2))), Halves(~uint64_t(0), ~uint64_t(1))) << "a negative value sign-extends";
  EXPECT_EQ(int64_t(Uint128::fromHalves(5, ~uint64_t(2))), -3) << "the low bits are kept";
  EXPECT_TRUE(bool(Uint128::fromHalves(1, 0))) << "a value of the high half alone is not zero";
  EXPECT_EQ(double(Uint128::fromHalves(1, 0x0000'0000'0000'0800)), 0x1p64) << "a tie rounds to even";
  EXPECT_EQ(double(Uint128::fromHalves(1, 0x0000'0000'0000'0801)), 0x1p64 + 0x1p12) << "above the tie rounds up";
}

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 Native;

Halves halves(Native v) { return {uint64_t(v >> 64), uint64_t(v)}; }

// Operands of every size, the edges of both halves and exact ties for the
// conversion to double among them.
Native operand(std::mt19937_64& dice) {
  const Native wide = (Native(dice()) << 64) | dice();
  switch (dice() % 6) {
    case 0: return wide;
    case 1: return wide >> (dice() % 128);
    case 2: return dice() % 4;
    case 3: return (Native(1) << (dice() % 128)) - dice() % 3;
    case 4: return Native((dice() >> 10) | (uint64_t(1) << 53) | 1) << (dice() % 74);
    default: return Native(dice());
  }
}

TEST(PlatformUint128, ComputesWhatTheCompilersTypeComputesOnRandomOperands) {
  std::mt19937_64 dice(128);
  for (int k = 0; k < 20'000; ++k) {
    const Native na = operand(dice), nb = operand(dice);
    const Uint128 a = Uint128::fromHalves(halves(na).first, halves(na).second);
    const Uint128 b = Uint128::fromHalves(halves(nb).first, halves(nb).second);
    const int shift = int(dice() % 128);
    SCOPED_TRACE(testing::Message() << std::hex << halves(na).first << ':' << halves(na).second << " and "
                                    << halves(nb).first << ':' << halves(nb).second << std::dec << ", shift " << shift);
    ASSERT_EQ(halves(a + b), halves(Native(na + nb)));
    ASSERT_EQ(halves(a - b), halves(Native(na - nb)));
    ASSERT_EQ(halves(a * b), halves(Native(na * nb)));
    if (nb != 0) {
      ASSERT_EQ(halves(a / b), halves(Native(na / nb)));
      ASSERT_EQ(halves(a % b), halves(Native(na % nb)));
    }
    ASSERT_EQ(halves(a << shift), halves(Native(na << shift)));
    ASSERT_EQ(halves(a >> shift), halves(Native(na >> shift)));
    ASSERT_EQ(a < b, na < nb);
    ASSERT_EQ(a == b, na == nb);
    ASSERT_EQ(uint64_t(a), uint64_t(na));
    ASSERT_EQ(int32_t(a), int32_t(na));
    ASSERT_EQ(bool(a), bool(na));
    ASSERT_EQ(std::bit_cast<uint64_t>(double(a)), std::bit_cast<uint64_t>(double(na)));
    const auto small = int64_t(dice());
    ASSERT_EQ(halves(Uint128(small)), halves(Native(small)));
    ASSERT_EQ(halves(a * small), halves(Native(na * Native(small))));
  }
}
#endif

}  // namespace
