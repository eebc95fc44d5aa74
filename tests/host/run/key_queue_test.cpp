// The keys on their way to the machine, a byte a frame, in a queue with an
// end: what a host is told when it is full, and that no key taken is left
// held down.
#include "host/run/key_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::string drained(host::KeyQueue& q) {
  std::string s;
  while (const std::optional<uint8_t> b = q.pop()) s += std::to_string(*b) + " ";
  return s;
}

TEST(HostRunKeyQueue, TakesKeysInOrderAByteAtATime) {
  host::KeyQueue q;
  EXPECT_TRUE(q.push(Bytes{0x1E}, false));
  EXPECT_TRUE(q.push(Bytes{0xE0, 0x48}, false));
  EXPECT_TRUE(q.push(Bytes{0x9E}, true));
  EXPECT_TRUE(q.push(Bytes{0xE0, 0xC8}, true));
  EXPECT_FALSE(q.push(Bytes{}, false)) << "a key the PC has not is no key";
  EXPECT_EQ(drained(q), "30 224 72 158 224 200 ");
  EXPECT_TRUE(q.empty());
}

TEST(HostRunKeyQueue, IsBoundedAndKeepsRoomForTheReleasesOfThePressesItTook) {
  host::KeyQueue q;
  // Distinct keys pressed and released at once, as a page's messages press
  // them, far more than fit.
  int taken = 0, refused = 0;
  for (unsigned key = 0x10; key < 0x10 + 2 * host::KeyQueue::CAPACITY; ++key) {
    const auto code = uint8_t(key);
    if (!q.push(Bytes{code}, false)) {
      ++refused;
      EXPECT_FALSE(q.push(Bytes{uint8_t(code | 0x80)}, true)) << "the release of a press refused";
      continue;
    }
    ++taken;
    EXPECT_TRUE(q.push(Bytes{uint8_t(code | 0x80)}, true)) << "the release of a press taken";
  }
  EXPECT_EQ(taken, int(host::KeyQueue::CAPACITY) / 2);
  EXPECT_GT(refused, 0);
  // Presses held, their releases still to come: the releases always fit.
  host::KeyQueue held;
  std::vector<uint8_t> down;
  for (uint8_t code = 0x10; held.push(Bytes{code}, false); ++code) down.push_back(code);
  EXPECT_EQ(down.size(), host::KeyQueue::CAPACITY / 2);
  EXPECT_FALSE(held.push(Bytes{0x01}, false));
  for (const uint8_t code : down) EXPECT_TRUE(held.push(Bytes{uint8_t(code | 0x80)}, true)) << int(code);
  // Emptied, it takes keys again, wrapping round its end.
  for (int round = 0; round < 3; ++round) {
    EXPECT_FALSE(drained(held).empty());
    EXPECT_TRUE(held.push(Bytes{0xE0, 0x48}, false));
    EXPECT_TRUE(held.push(Bytes{0xE0, 0xC8}, true));
  }
  EXPECT_EQ(drained(held), "224 72 224 200 ");
}

}  // namespace
