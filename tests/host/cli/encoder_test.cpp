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
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/process/quoting.h"
#include "host_process.h"
#include "reliability_fixture.h"

namespace {

namespace fs = std::filesystem;

using host_test::hasRecord;
using host_test::HostCliReliability;
using host_test::isOneErrorLine;
using host_test::namesIn;
using host_test::Outcome;
using host_test::readFile;
using host_test::runFishtank;

using HostCliEncoder = HostCliReliability;

// A wrapper that starts a program in the background and then becomes the
// encoder: once the encoder has ended, by itself or failing, nothing is
// left of its process group.
TEST_F(HostCliEncoder, NothingOfItsProcessGroupOutlivesTheRun) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  const struct {
    const char* name;
    const char* encoder;
    int code;
  } cases[] = {{"finishing", "exec cat\n", 0}, {"failing", "cat > /dev/null\nexit 1\n", 1}};
  for (const auto& c : cases) {
    const fs::path group = dir_ / "group";
    fs::remove(group);
    const std::string path =
        fakeFfmpeg(STAND_IN_JUDGES "echo $$ > '" + group.string() + "'\nsleep 121 &\n" + c.encoder);
    const Outcome o = runFishtank(
        {"--headless", "--frames", "5", "--record", (work_ / "show.mkv").string(), "--overwrite"}, {"PATH=" + path});
    EXPECT_EQ(o.code, c.code) << c.name << "\n" << o.err;
    const pid_t pgid = pid_t(std::atol(readFile(group).c_str()));
    ASSERT_GT(pgid, 1) << c.name;
    EXPECT_FALSE(host_test::groupLivesOn(pgid)) << c.name << ": the encoder's background program lives on";
    kill(-pgid, SIGKILL);  // what a faulty run left
  }
}

// A second signal while the video is being finished ends fishtank at once
// (in case finishing hangs): the encoder's group, which no signal from the
// terminal reaches, goes first, and with it what the encoder started.
TEST_F(HostCliEncoder, ASecondSignalTakesTheEncodersGroupAlong) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  const fs::path group = dir_ / "group";
  const std::string path =
      fakeFfmpeg(STAND_IN_JUDGES "sleep 121 &\ncat > /dev/null\necho $$ > '" + group.string() + ".new'\nmv '" +
                 group.string() + ".new' '" + group.string() + "'\nexec sleep 122\n");
  host_test::Process run({FISHTANK_BINARY, "--headless", "--frames", "5", "--record", (work_ / "show.mkv").string()},
                         {"PATH=" + path});
  // Once the encoder has taken the last frame, fishtank waits for it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(group) && !run.ended() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::exists(group)) << run.err();
  const pid_t pgid = pid_t(std::atol(readFile(group).c_str()));
  ASSERT_GT(pgid, 1);
  run.signal(SIGTERM);
  run.signal(SIGHUP);  // another signal: two of one kind may arrive as one
  const Outcome o = host_test::outcomeOf(run);
  EXPECT_FALSE(o.exited) << "ended by the second signal";
  EXPECT_FALSE(host_test::groupLivesOn(pgid)) << "the encoder's group lives on";
  kill(-pgid, SIGKILL);  // what a faulty run left
}

// The encoder's limits, divided by ten: it takes no frame for 0.5 s, or is
// given 3 s after its last frame, and 0.2 s from SIGTERM to SIGKILL.
const std::string FAST_LIMITS = "FISHTANK_TEST_DEADLINE_DIVISOR=10";

// An encoder that goes on writing a byte now and then once its input is
// closed, and ignores SIGTERM, is ended once the limit after its last frame
// is up: growth of the file buys time, but not without end. What it wrote
// does not play, and is not kept.
TEST_F(HostCliEncoder, OneThatTricklesForeverIsEndedAfterTheLastFrame) {
  if (!hasRecord() || host::findOnPath("ffprobe").empty()) GTEST_SKIP() << "needs --record and ffmpeg";
  const std::string path = fakeFfmpeg(REAL_FFMPEG_JUDGES
                                      "trap '' TERM\n"
                                      "cat > /dev/null\n"
                                      "while :; do printf x; sleep 0.2; done\n");
  host_test::Process run({FISHTANK_BINARY, "--headless", "--frames", "5", "--record", (work_ / "show.mkv").string()},
                         {"PATH=" + path, FAST_LIMITS});
  const Outcome o = host_test::outcomeOf(run, std::chrono::seconds(60));
  EXPECT_EQ(o.code, 1) << o.err;
  EXPECT_EQ(o.err, "fishtank: --record: ffmpeg did not finish within 3 seconds of its last frame, and was ended\n");
  EXPECT_TRUE(namesIn(work_).empty()) << namesIn(work_).front();
}

// An encoder that takes every frame and exits well, having written nothing
// that plays: the run fails with one line and nothing stands under the name
// asked for, nor beside it.
TEST_F(HostCliEncoder, OneThatWritesNothingThatPlaysLeavesNoVideo) {
  if (!hasRecord() || host::findOnPath("ffprobe").empty()) GTEST_SKIP() << "needs --record and ffmpeg";
  const struct {
    const char* writes;
    const char* video;
    const char* body;
    const char* written;
  } cases[] = {
      {"nothing", "show.webm", "cat > /dev/null\n", "0 bytes"},
      {"one byte", "show.webm", "cat > /dev/null\nprintf x\n", "1 byte"},
      {"text", "show.mkv", "cat > /dev/null\necho video\n", "6 bytes"},
      {"a GIF's header", "show.gif", "cat > /dev/null\nprintf GIF89a\n", "6 bytes"},
  };
  for (const auto& c : cases) {
    const std::string path = fakeFfmpeg(std::string(REAL_FFMPEG_JUDGES) + c.body);
    const Outcome o =
        runFishtank({"--headless", "--frames", "5", "--record", (work_ / c.video).string()}, {"PATH=" + path});
    EXPECT_EQ(o.code, 1) << c.writes << "\n" << o.err;
    EXPECT_EQ(o.err, std::string("fishtank: --record: ffmpeg finished without a video that plays (") + c.written +
                         " written)\n")
        << c.writes;
    EXPECT_EQ(namesIn(work_), std::vector<std::string>{}) << c.writes;
  }
}

// An encoder that writes without end on its standard error: only the end
// of it is kept, enough for the one line that quotes its last word. It
// notes how much stands behind its standard error, and how much memory
// fishtank has taken at most, after writing 256 MiB.
TEST_F(HostCliEncoder, WhatItSaysIsKeptOnlyToItsEnd) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  const fs::path stored = dir_ / "stored", peak = dir_ / "peak";
  const std::string path = fakeFfmpeg(
      "head -c 268435456 /dev/zero >&2\n"
      "echo >&2\n"
      "stat -L -c %s /proc/self/fd/2 > '" +
      stored.string() +
      "'\n"
      "awk '/^VmHWM/ {print $2}' /proc/$PPID/status > '" +
      peak.string() +
      "'\n"
      "cat > /dev/null\n"
      "echo \"the encoder's last word\" >&2\n"
      "exit 3\n");
  const Outcome o =
      runFishtank({"--headless", "--frames", "5", "--record", (work_ / "show.mkv").string()}, {"PATH=" + path});
  EXPECT_EQ(o.code, 1) << o.err;
  EXPECT_EQ(o.err, "fishtank: --record: ffmpeg failed (exit code 3): \"the encoder's last word\"\n");
  ASSERT_FALSE(readFile(stored).empty());
  EXPECT_LT(std::atol(readFile(stored).c_str()), 1 << 20) << "bytes stored of what the encoder said";
  const long peakKib = std::atol(readFile(peak).c_str());
  ASSERT_GT(peakKib, 0);
  EXPECT_LT(peakKib, 128 * 1024) << "KiB of memory taken by fishtank at most";
}

// SIGTERM, SIGINT or SIGHUP while the encoder finishes the file, after
// the last frame: the video is finished and kept, and the run ends with the
// signal's code, as it would during the run. The stand-in encoder finishes
// once the signal has been sent.
TEST_F(HostCliEncoder, ASignalWhileTheVideoIsFinishedGivesItsCode) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  const fs::path finishing = dir_ / "finishing", signalled = dir_ / "signalled";
  const std::string path = fakeFfmpeg(STAND_IN_JUDGES
                                      "cat > /dev/null\n"
                                      "touch '" +
                                      finishing.string() +
                                      "'\n"
                                      "while [ ! -e '" +
                                      signalled.string() +
                                      "' ]; do sleep 0.01; done\n"
                                      "echo video\n");
  const struct {
    int signal;
    const char* name;
  } cases[] = {{SIGTERM, "show.mkv"}, {SIGINT, "show.mp4"}, {SIGHUP, "show.webm"}, {SIGTERM, "show.gif"}};
  for (const auto& [s, name] : cases) {
    fs::remove(finishing);
    fs::remove(signalled);
    const fs::path video = work_ / name;
    host_test::Process run({FISHTANK_BINARY, "--headless", "--frames", "5", "--record", video.string()},
                           {"PATH=" + path});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(finishing) && !run.ended() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(finishing)) << name << "\n" << run.err();
    run.signal(s);
    const std::ofstream mark(signalled);
    const Outcome o = host_test::outcomeOf(run);
    EXPECT_EQ(o.code, 128 + s) << name << "\n" << o.err;
    EXPECT_TRUE(o.exited) << name;
    EXPECT_EQ(o.err, "") << name;
    EXPECT_EQ(readFile(video), "video\n") << name;
  }
}

// An ffmpeg on PATH that cannot be started (a script whose interpreter is
// missing) is named with why, and ends the run before it starts with the
// code of a missing ffmpeg.
TEST_F(HostCliEncoder, OneThatCannotStartIsNamedBeforeTheRun) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  const fs::path bin = dir_ / "bin", ffmpeg = bin / "ffmpeg";
  fs::create_directories(bin);
  const struct {
    const char* name;
    const char* script;  // empty: no ffmpeg at all
    std::string error;
  } cases[] = {
      {"missing", "", "fishtank: --record: no ffmpeg program on PATH (install ffmpeg to record)\n"},
      {"without its interpreter", "#!/nonexistent/sh\n",
       "fishtank: --record: cannot start " + host::quoted(ffmpeg.string()) + ": No such file or directory\n"},
  };
  for (const auto& c : cases) {
#ifdef FISHTANK_EMULATED
    // qemu-user runs posix_spawn's child as a copy of the process, which
    // cannot hand a failed exec back: the run starts, and ffmpeg "fails".
    if (*c.script != 0) continue;
#endif
    fs::remove(ffmpeg);
    if (*c.script != 0) {
      std::ofstream(ffmpeg) << c.script;
      fs::permissions(ffmpeg, fs::perms::owner_all);
    }
    const Outcome o = runFishtank({"--headless", "--frames", "5", "--record", (work_ / "show.mkv").string()},
                                  {"PATH=" + bin.string()});
    EXPECT_EQ(o.code, 2) << c.name;
    EXPECT_EQ(o.err, c.error) << c.name;
    EXPECT_TRUE(namesIn(work_).empty()) << c.name;
  }
}

// The encoder's last message is quoted as names are: a byte that is not
// UTF-8, or a C1 control (here CSI, which a terminal would act on), reaches
// the terminal only as \xNN.
TEST_F(HostCliEncoder, ItsLastMessageIsQuoted) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  const std::string path = fakeFfmpeg(
      "cat > /dev/null\nprintf 'bad \\303( \\302\\233"
      "2J \\033]0;x\\007 end\\n' >&2\nexit 1\n");
  const Outcome o =
      runFishtank({"--headless", "--frames", "5", "--record", (work_ / "show.mkv").string()}, {"PATH=" + path});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err,
            "fishtank: --record: ffmpeg failed (exit code 1): \"bad \\xc3( \\xc2\\x9b"
            "2J \\x1b]0;x\\x07 end\"\n");
}

}  // namespace
