/*
 * Hashes a byte stream in 64-byte blocks, with x86 SHA instructions where they can be used and
 * plain C++ otherwise. update gathers input into blocks and keeps the remainder, blocks picks the
 * implementation, and both implementations advance the same eight state words. finish pads through
 * update, writes the state out and resets the object. An object holds running state without
 * locking, so calls on it must not overlap.
 */
#include "host/picture/sha256.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define FISHTANK_SHA_EXTENSIONS 1
#endif

namespace host {
namespace {

constexpr std::array<uint32_t, 64> K = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Built byte by byte, so the result does not depend on the host's byte order or on p being
// aligned.
constexpr uint32_t bigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

#ifdef FISHTANK_SHA_EXTENSIONS
// The processor's SHA extensions, where it has them: about eight times as
// fast, which is most of the time of a run that prints a digest. Four
// rounds at a time; the state is kept as ABEF and CDGH.
__attribute__((target("sha,sse4.1,ssse3"))) void blocksWithExtensions(uint32_t* state, const uint8_t* p,
                                                                      size_t blocks) {
  // Reverses the bytes within each 32-bit word, since the message is big-endian and the processor
  // is not.
  const __m128i order = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i t = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  __m128i s1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  __m128i s0 = _mm_alignr_epi8(t, s1, 8);
  s1 = _mm_blend_epi16(s1, t, 0xF0);
  for (; blocks > 0; --blocks, p += 64) {
    // Kept for the addition that ends the block; the rounds overwrite s0 and s1.
    const __m128i abef = s0, cdgh = s1;
    __m128i w[4];
    for (int g = 0; g < 16; ++g) {
      // w is a ring of the last sixteen schedule words. At g = 4, w[0] still holds words 0 to 3
      // and is replaced by words 16 to 19, made from it, words 4 to 7, 9 to 12 and 12 to 15.
      __m128i& m = w[g % 4];
      if (g < 4) {
        m = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * g)), order);
      } else {
        m = _mm_sha256msg2_epu32(
            _mm_add_epi32(_mm_sha256msg1_epu32(m, w[(g + 1) % 4]), _mm_alignr_epi8(w[(g + 3) % 4], w[(g + 2) % 4], 4)),
            w[(g + 3) % 4]);
      }
      __m128i k = _mm_add_epi32(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(K.data() + 4 * g)));
      // Each call does two rounds with the low two words of k, so the shuffle then brings the high
      // two down. The halves swap roles after each call; after two, s0 is ABEF again.
      s1 = _mm_sha256rnds2_epu32(s1, s0, k);
      k = _mm_shuffle_epi32(k, 0x0E);
      s0 = _mm_sha256rnds2_epu32(s0, s1, k);
    }
    s0 = _mm_add_epi32(s0, abef);
    s1 = _mm_add_epi32(s1, cdgh);
  }
  // Undoes the reordering done on entry, so state is a to h in memory again and the portable path
  // could continue from it.
  t = _mm_shuffle_epi32(s0, 0x1B);
  s1 = _mm_shuffle_epi32(s1, 0xB1);
  s0 = _mm_blend_epi16(t, s1, 0xF0);
  s1 = _mm_alignr_epi8(s1, t, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), s0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), s1);
}

// SHA (leaf 7, EBX bit 29), SSSE3 and SSE4.1 (leaf 1, ECX bits 9 and 19).
bool hasExtensions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  // A zero return means the processor lacks that leaf, which counts as having no extensions.
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & (1u << 9)) == 0 || (c & (1u << 19)) == 0) return false;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & (1u << 29)) != 0;
}

// Set during static initialisation. Hashing done before that reads false and takes the portable
// path.
const bool HAS_EXTENSIONS = hasExtensions();
#endif

}  // namespace

void Sha256::blocks(const uint8_t* p, size_t count) {
#ifdef FISHTANK_SHA_EXTENSIONS
  if (HAS_EXTENSIONS && path_ == Path::fastest) {
    blocksWithExtensions(state_.data(), p, count);
    return;
  }
#endif
  for (; count > 0; --count, p += 64) block(p);
}

void Sha256::block(const uint8_t* p) {
  std::array<uint32_t, 64> w;
  for (size_t i = 0; i < 16; ++i) w[i] = bigEndian(p + 4 * i);
  // The remaining 48 words each depend on those 2, 7, 15 and 16 places back, so they must be
  // filled in ascending order.
  for (size_t i = 16; i < 64; ++i) {
    const uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (size_t i = 0; i < 64; ++i) {
    const uint32_t t1 =
        h + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
    const uint32_t t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  const std::array<uint32_t, 8> add = {a, b, c, d, e, f, g, h};
  // The block's result is added to the old state, not stored over it; unsigned overflow wraps
  // modulo 2^32 as the algorithm needs.
  for (size_t i = 0; i < 8; ++i) state_[i] += add[i];
}

void Sha256::update(std::span<const uint8_t> bytes) {
  totalBytes_ += bytes.size();
  // Older bytes must be hashed first. With 10 pending and 150 given, 54 complete the pending
  // block, one whole block follows from the caller's memory and 32 stay pending. On return
  // pendingBytes_ is below 64.
  if (pendingBytes_ > 0) {
    const size_t n = std::min(bytes.size(), pending_.size() - pendingBytes_);
    std::memcpy(pending_.data() + pendingBytes_, bytes.data(), n);
    pendingBytes_ += n;
    bytes = bytes.subspan(n);
    if (pendingBytes_ < pending_.size()) return;
    blocks(pending_.data(), 1);
    pendingBytes_ = 0;
  }
  const size_t whole = bytes.size() / 64;
  blocks(bytes.data(), whole);
  bytes = bytes.subspan(whole * 64);
  std::memcpy(pending_.data(), bytes.data(), bytes.size());
  pendingBytes_ = bytes.size();
}

Sha256::Digest Sha256::finish() {
  // Taken before the tail goes through update, which adds the padding to totalBytes_ too.
  const uint64_t bits = totalBytes_ * 8;
  // 72 is the longest tail: with 56 bytes pending, 64 of padding and 8 of length.
  std::array<uint8_t, 72> tail{};
  tail[0] = 0x80;
  // Counts the 0x80 byte and brings the length field to the end of a block. 3 pending bytes give
  // 53, ending at 64; 60 give 60, ending at 128, because the length no longer fits in the first
  // block.
  const size_t padding = (pendingBytes_ < 56 ? 56 : 120) - pendingBytes_;
  for (int i = 0; i < 8; ++i) tail[padding + size_t(i)] = uint8_t(bits >> (56 - 8 * i));
  update({tail.data(), padding + 8});
  Digest digest;
  for (size_t i = 0; i < 8; ++i)
    for (size_t j = 0; j < 4; ++j) digest[4 * i + j] = uint8_t(state_[i] >> (24 - 8 * j));
  *this = Sha256(path_);
  return digest;
}

// Writes the high half of each byte first and keeps leading zeros: 0x0a becomes "0a".
std::string hexOf(const Sha256::Digest& digest) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t b : digest) {
    text += DIGITS[b >> 4];
    text += DIGITS[b & 15];
  }
  return text;
}

}  // namespace host
