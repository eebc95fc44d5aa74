// Scripted keys reach the keyboard port at the frames asked, and the frame
// limit ends the run.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "host/options/options.h"
#include "host/run/run_script.h"
#include "platform/virtual_pc.h"

namespace {

host::RunScript scriptFor(std::vector<std::string_view> args) {
  const host::ParseResult r = host::parseCommandLine(args);
  EXPECT_TRUE(r.ok()) << r.error;
  return host::RunScript(r.options.frames, r.options.keys);
}

TEST(HostRunScript, KeysArePressedAndReleasedAtTheirFrames) {
  // b is pressed in the frame in which a is released: the port shows b.
  host::RunScript script = scriptFor({"--key", "a@3+2", "--key", "b@5", "--key", "esc@12+1"});
  vpc::VirtualPc pc;
  std::vector<int> port;
  for (uint64_t n = 0; n < 15; ++n) {
    EXPECT_TRUE(script.frameBegins(pc, n));
    port.push_back(pc.keyboardData());
  }
  const std::vector<int> expected = {0, 0, 0, 0x1E, 0x1E, 0x30, 0x30, 0x30, 0x30, 0x30, 0xB0, 0xB0, 0x01, 0x81, 0x81};
  EXPECT_EQ(port, expected);
}

TEST(HostRunScript, FrameLimitEndsTheRunAtItsFrame) {
  host::RunScript script = scriptFor({"--frames", "3"});
  vpc::VirtualPc pc;
  EXPECT_TRUE(script.frameBegins(pc, 2));
  EXPECT_FALSE(script.frameBegins(pc, 3));
}

}  // namespace
