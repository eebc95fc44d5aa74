// SHA-256, which the digest of the pixels is made with.
#include <gtest/gtest.h>

#include <string>

#include "host/picture/sha256.h"

namespace {

std::string sha256Of(const std::string& text, size_t piece, host::Sha256::Path path) {
  host::Sha256 sha(path);
  for (size_t at = 0; at < text.size(); at += piece) {
    const std::string part = text.substr(at, piece);
    sha.update({reinterpret_cast<const uint8_t*>(part.data()), part.size()});
  }
  return host::hexOf(sha.finish());
}

// Known digests, each given whole and in pieces that straddle the 64-byte
// blocks, and messages whose padding takes one block or two; by the
// processor's instructions (where it has them) and in plain C++.
TEST(HostPictureDigest, Sha256GivesTheKnownDigests) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto path : {host::Sha256::Path::fastest, host::Sha256::Path::portable})
    for (const auto& c : cases)
      for (const size_t piece : {size_t(1'000'000), size_t(1), size_t(63), size_t(65), size_t(1000)})
        EXPECT_EQ(sha256Of(c.text, piece, path), c.digest)
            << c.text.size() << " bytes in pieces of " << piece
            << (path == host::Sha256::Path::portable ? ", portable" : "");
}

}  // namespace
