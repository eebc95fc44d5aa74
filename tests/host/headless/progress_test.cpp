// The progress line of long headless runs: what it says, and that only a
// terminal gets it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "host/headless/progress_line.h"
#include "host_process.h"

namespace {

namespace fs = std::filesystem;

TEST(HostHeadlessProgress, TheLineSaysHowFarWhatRateWhatIsLeftAndTheSize) {
  struct Case {
    host::Progress progress;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{"", 0, std::nullopt, 0, std::nullopt}, "frame 0"},
      {{"colours: ", 10, std::nullopt, 1.0, std::nullopt}, "colours: frame 10, 10 frames/s"},
      {{"", 1200, 3000, 2.0, std::nullopt}, "frame 1200/3000, 600 frames/s, 3 s left"},
      {{"", 3000, 3000, 4.0, std::nullopt}, "frame 3000/3000, 750 frames/s"},
      {{"", 70, 100'000'000, 1.0, std::nullopt}, "frame 70/100000000, 70 frames/s, 396:49:30 left"},
      {{"", 100, 10'000, 1.0, std::nullopt}, "frame 100/10000, 100 frames/s, 1:39 left"},
      {{"", 500, std::nullopt, 2.0, 0}, "frame 500, 250 frames/s, 0 bytes"},
      {{"", 500, std::nullopt, 2.0, 1023}, "frame 500, 250 frames/s, 1023 bytes"},
      {{"", 500, std::nullopt, 2.0, 1536}, "frame 500, 250 frames/s, 1.5 KiB"},
      {{"", 500, 600, 2.0, 150u << 20}, "frame 500/600, 250 frames/s, 0 s left, 150 MiB"},
      {{"", 500, 700, 2.0, 3ull << 30}, "frame 500/700, 250 frames/s, 1 s left, 3.0 GiB"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::progressText(c.progress), c.text);
}

// A pseudo-terminal: what a program writes on the `slave` end is read on
// the master end.
struct Terminal {
  int master = -1;
  int slave = -1;
  Terminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~Terminal() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  // Reads what has come, waiting up to `ms`; false once nobody holds the
  // other end.
  bool read(std::string& into, int ms) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    into.append(buffer, size_t(n));
    return true;
  }
};

// The same run twice at once, its standard error once a terminal and once
// a pipe: the terminal gets one line that changes in place, ended when the
// run ends (here by Ctrl+C); the pipe gets nothing of it.
TEST(HostHeadlessProgress, OnlyATerminalGetsTheLine) {
  const fs::path dir = host_test::makeTempDir("fishtank-progress");
  ASSERT_FALSE(dir.empty());
  const bool canRecord = !host::findOnPath("ffmpeg").empty();
  struct Case {
    std::vector<std::string> args;
    std::string line;   // the last state on the terminal, as a pattern (spaces may cover a longer one)
    std::string piped;  // all that the pipe gets
  };
  std::vector<Case> cases = {
      {{"--headless", "--frames", "100000000"}, R"(frame \d+/100000000, \d+ frames/s, [0-9:]+( s)? left)", ""},
  };
  if (canRecord)
    cases.push_back({{"--headless", "--record", (dir / "run.mkv").string()},
                     R"(frame \d+, \d+ frames/s, [0-9.]+ (bytes|KiB|MiB))",
                     "fishtank: recording until Ctrl+C (the aquarium lasts until Esc; --frames N or --key esc@F end "
                     "it)\n"});
  for (const Case& c : cases) {
    std::vector<std::string> argv = {FISHTANK_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Terminal terminal;
    ASSERT_GE(terminal.slave, 0);
    host::Command command{argv};
    command.streams = {host::Stream::null(), host::Stream::null(), host::Stream::descriptor(terminal.slave)};
    host::Subprocess onTerminal(command);
    close(terminal.slave);
    terminal.slave = -1;
    ASSERT_TRUE(onTerminal.running());
    if (argv.back().ends_with(".mkv")) argv.back() = (dir / "piped.mkv").string();
    host_test::Process piped(argv);
    // Until the line has been drawn twice: by then a recording's ffmpeg has
    // started and the pipe would have had the line too.
    std::string seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto drawn = [&seen] {
      const size_t first = seen.find("\rframe ");
      return first != std::string::npos && seen.find("\rframe ", first + 1) != std::string::npos;
    };
    while (!drawn() && std::chrono::steady_clock::now() < until) ASSERT_TRUE(terminal.read(seen, 100)) << seen;
    ASSERT_TRUE(drawn()) << seen;
    onTerminal.signal(SIGINT);
    piped.signal(SIGINT);
    while (terminal.read(seen, 1000)) {
    }
    EXPECT_EQ(onTerminal.wait().shellCode(), 130);
    EXPECT_EQ(piped.wait(), 130) << piped.err();
    const std::string& first = c.args.back();
    // Each state is drawn over the last from the start of the line, which
    // ends with the run (the terminal shows a newline as CR LF).
    const size_t line = seen.find("\rframe ");
    ASSERT_NE(line, std::string::npos) << seen;
    EXPECT_EQ(seen.find('\n', line), seen.size() - 1) << first << ": not one line, ended: " << seen;
    const size_t last = seen.rfind('\r', seen.size() - 3);
    EXPECT_TRUE(std::regex_match(seen.substr(last + 1, seen.size() - 3 - last), std::regex(c.line + " *")))
        << first << ": " << seen;
    EXPECT_EQ(piped.err(), c.piped) << first;
  }
  fs::remove_all(dir);
}

}  // namespace
