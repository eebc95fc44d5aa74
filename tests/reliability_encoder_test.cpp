// Encoders that misbehave, stood in for by small scripts: whatever they do,
// the run ends in bounded time with every process it started gone, one line
// on standard error and the right exit code, and the video kept only when
// it is whole or plays.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host_process.h"
#include "reliability_fixture.h"

namespace {

namespace fs = std::filesystem;

using host_test::hasRecord;
using host_test::isOneErrorLine;
using host_test::namesIn;
using host_test::Outcome;
using host_test::readFile;
using host_test::ReliabilityCli;
using host_test::runFishtank;

using ReliabilityEncoder = ReliabilityCli;

// A wrapper that starts a program in the background and then becomes the
// encoder: once the encoder has ended, by itself or failing, nothing is
// left of its process group.
TEST_F(ReliabilityEncoder, NothingOfItsProcessGroupOutlivesTheRun) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  const struct {
    const char* name;
    const char* encoder;
    int code;
  } cases[] = {{"finishing", "exec cat\n", 0}, {"failing", "cat > /dev/null\nexit 1\n", 1}};
  for (const auto& c : cases) {
    const fs::path group = dir_ / "group";
    fs::remove(group);
    const std::string path = fakeFfmpeg("echo $$ > '" + group.string() + "'\nsleep 121 &\n" + c.encoder);
    const Outcome o = runFishtank(
        {"--headless", "--frames", "5", "--record", (work_ / "show.mkv").string(), "--overwrite"}, {"PATH=" + path});
    EXPECT_EQ(o.code, c.code) << c.name << "\n" << o.err;
    const pid_t pgid = pid_t(std::atol(readFile(group).c_str()));
    ASSERT_GT(pgid, 1) << c.name;
    EXPECT_FALSE(host_test::groupLivesOn(pgid)) << c.name << ": the encoder's background program lives on";
    kill(-pgid, SIGKILL);  // what a faulty run left
  }
}

}  // namespace
