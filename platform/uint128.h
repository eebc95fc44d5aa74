// An unsigned 128-bit integer of two 64-bit halves, for compilers that have
// no unsigned __int128 (the 32-bit ones). It computes what unsigned __int128
// computes, modulo 2^128, in the operations virtual time uses: it converts
// from every integer type as that does (a negative value sign-extends) and
// only explicitly to one (keeping the low bits) or to double, adds, subtracts,
// multiplies, divides, shifts and compares.
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace vpc {

class Uint128 {
 public:
  constexpr Uint128() = default;
  template <std::integral T>
  constexpr Uint128(T v) : lo_(uint64_t(v)) {  // NOLINT(google-explicit-constructor): used as a built-in integer
    if constexpr (std::is_signed_v<T>) hi_ = v < 0 ? ~uint64_t(0) : 0;
  }
  static constexpr Uint128 fromHalves(uint64_t hi, uint64_t lo) {
    Uint128 v;
    v.hi_ = hi;
    v.lo_ = lo;
    return v;
  }

  constexpr uint64_t high() const { return hi_; }
  constexpr uint64_t low() const { return lo_; }
  template <std::integral T>
  explicit constexpr operator T() const {
    if constexpr (std::same_as<T, bool>) {
      return (hi_ | lo_) != 0;
    } else {
      return T(lo_);
    }
  }
  // Rounded to nearest, even on a tie, as the built-in conversion rounds:
  // the bits below the top 64 are folded into the lowest of them, which
  // lies below the rounding bit of a double.
  explicit constexpr operator double() const {
    if (hi_ == 0) return double(lo_);
    const int dropped = 64 - std::countl_zero(hi_);
    const uint64_t sticky = (lo_ << (64 - dropped)) != 0 ? 1 : 0;
    const uint64_t top = dropped == 64 ? hi_ : (hi_ << (64 - dropped)) | (lo_ >> dropped);
    return double(top | sticky) * double(uint64_t(1) << (dropped / 2)) * double(uint64_t(1) << (dropped - dropped / 2));
  }

  friend constexpr bool operator==(Uint128, Uint128) = default;
  friend constexpr std::strong_ordering operator<=>(Uint128 a, Uint128 b) {
    return a.hi_ != b.hi_ ? a.hi_ <=> b.hi_ : a.lo_ <=> b.lo_;
  }

  friend constexpr Uint128 operator+(Uint128 a, Uint128 b) {
    const uint64_t lo = a.lo_ + b.lo_;
    return fromHalves(a.hi_ + b.hi_ + (lo < a.lo_ ? 1 : 0), lo);
  }
  friend constexpr Uint128 operator-(Uint128 a, Uint128 b) {
    return fromHalves(a.hi_ - b.hi_ - (a.lo_ < b.lo_ ? 1 : 0), a.lo_ - b.lo_);
  }
  friend constexpr Uint128 operator*(Uint128 a, Uint128 b) {
    Uint128 p = product(a.lo_, b.lo_);
    p.hi_ += a.hi_ * b.lo_ + a.lo_ * b.hi_;
    return p;
  }
  // Division by zero is undefined, as for the built-in type.
  friend constexpr Uint128 operator/(Uint128 a, Uint128 b) {
    Uint128 remainder;
    return divide(a, b, remainder);
  }
  friend constexpr Uint128 operator%(Uint128 a, Uint128 b) {
    Uint128 remainder;
    divide(a, b, remainder);
    return remainder;
  }

  // Shifts by 0 to 127 bits; others are undefined, as for the built-in type.
  friend constexpr Uint128 operator<<(Uint128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return fromHalves(a.lo_ << (n - 64), 0);
    return fromHalves((a.hi_ << n) | (a.lo_ >> (64 - n)), a.lo_ << n);
  }
  friend constexpr Uint128 operator>>(Uint128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return fromHalves(0, a.hi_ >> (n - 64));
    return fromHalves(a.hi_ >> n, (a.lo_ >> n) | (a.hi_ << (64 - n)));
  }

  constexpr Uint128& operator+=(Uint128 b) { return *this = *this + b; }
  constexpr Uint128& operator-=(Uint128 b) { return *this = *this - b; }
  constexpr Uint128& operator*=(Uint128 b) { return *this = *this * b; }
  constexpr Uint128& operator/=(Uint128 b) { return *this = *this / b; }
  constexpr Uint128& operator%=(Uint128 b) { return *this = *this % b; }

 private:
  // The full product of two 64-bit numbers, from four of 32 by 32 bits.
  static constexpr Uint128 product(uint64_t a, uint64_t b) {
    const uint64_t aLo = a & 0xFFFF'FFFF, aHi = a >> 32, bLo = b & 0xFFFF'FFFF, bHi = b >> 32;
    const uint64_t low = aLo * bLo, cross1 = aHi * bLo, cross2 = aLo * bHi;
    const uint64_t middle = (low >> 32) + (cross1 & 0xFFFF'FFFF) + (cross2 & 0xFFFF'FFFF);
    return fromHalves(aHi * bHi + (cross1 >> 32) + (cross2 >> 32) + (middle >> 32),
                      (middle << 32) | (low & 0xFFFF'FFFF));
  }
  // The quotient a / b, and a % b in `remainder`.
  static constexpr Uint128 divide(Uint128 a, Uint128 b, Uint128& remainder);

  uint64_t hi_ = 0;
  uint64_t lo_ = 0;
};

// Long division a bit at a time from the dividend's highest set bit; where
// both fit in 64 bits the machine divides.
constexpr Uint128 Uint128::divide(Uint128 a, Uint128 b, Uint128& remainder) {
  if (a.hi_ == 0 && b.hi_ == 0) {
    remainder = a.lo_ % b.lo_;
    return a.lo_ / b.lo_;
  }
  remainder = a;
  if (a < b) return 0;
  const auto bitOf = [a](int bit) { return (bit >= 64 ? a.hi_ >> (bit - 64) : a.lo_ >> bit) & 1; };
  int bit = 127;
  while (bitOf(bit) == 0) --bit;
  Uint128 quotient;
  remainder = 0;
  for (; bit >= 0; --bit) {
    // remainder = 2 * remainder + the dividend's next bit, which cannot
    // overflow: the remainder is at most the dividend's bits above this one.
    remainder = fromHalves((remainder.hi_ << 1) | (remainder.lo_ >> 63), (remainder.lo_ << 1) | bitOf(bit));
    const bool take = remainder >= b;
    if (take) remainder -= b;
    if (bit >= 64) {
      quotient.hi_ |= uint64_t(take) << (bit - 64);
    } else {
      quotient.lo_ |= uint64_t(take) << bit;
    }
  }
  return quotient;
}

// The product and the quotient at both ends of the range.
static_assert(Uint128(~uint64_t(0)) * ~uint64_t(0) == Uint128::fromHalves(~uint64_t(0) - 1, 1));
static_assert(Uint128::fromHalves(~uint64_t(0) - 1, 1) / ~uint64_t(0) == ~uint64_t(0));
static_assert(Uint128(0) - 1 == Uint128::fromHalves(~uint64_t(0), ~uint64_t(0)));
static_assert(Uint128(-1) == Uint128(0) - 1);
static_assert(Uint128::fromHalves(~uint64_t(0), 0) / Uint128::fromHalves(0x8000'0000'0000'0000, 1) == 1);

}  // namespace vpc
