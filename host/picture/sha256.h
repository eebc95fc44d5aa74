// SHA-256 (FIPS 180-4), the same on every host: the page has no system
// library to ask, and a digest must not depend on which one answered.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace host {

class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;
  // How the blocks are computed: with the processor's SHA instructions
  // where it has them, or (for tests) in plain C++ everywhere.
  enum class Path { fastest, portable };

  explicit Sha256(Path path = Path::fastest) : path_(path) {}

  void update(std::span<const uint8_t> bytes);
  // The digest of everything given; the object starts afresh after.
  Digest finish();

 private:
  void blocks(const uint8_t* p, size_t count);
  void block(const uint8_t* p);

  std::array<uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<uint8_t, 64> pending_{};
  size_t pendingBytes_ = 0;
  uint64_t totalBytes_ = 0;
  Path path_;
};

// The 64 lower-case hexadecimal digits.
std::string hexOf(const Sha256::Digest& digest);

}  // namespace host
