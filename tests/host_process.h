// Helpers for the host tests that start real processes: fishtank itself,
// Xvfb, xwd, ffprobe.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/files/subprocess.h"

namespace host_test {

// A new, empty directory under the test's temporary directory; empty on failure.
inline std::filesystem::path makeTempDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::path(::testing::TempDir()) / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// A test in a new, empty directory of its own, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeTempDir("fishtank-test");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

// A whole file's bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A child process with its stdout and stderr read through pipes.
class Process {
 public:
  // `env` entries ("NAME=value") are added to (or replace) the environment;
  // "NAME=" removes NAME. The process starts in `cwd` when one is given.
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}, const std::string& cwd = "") {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    host::Command command{argv, env, cwd};
    command.streams = {host::Stream::null(), host::Stream::descriptor(out[1]), host::Stream::descriptor(err[1])};
    child_ = host::Subprocess(command);
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~Process() {
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return child_.running() || ending_.code >= 0; }
  void signal(int s) const { child_.signal(s); }

  // Reads until `text` shows on stderr (or stdout) (true) or the process
  // ends or the time is up (false). What was read stays in err() and out().
  bool waitForStderr(const std::string& text, std::chrono::seconds limit) { return waitFor(err_text_, text, limit); }
  bool waitForStdout(const std::string& text, std::chrono::seconds limit) { return waitFor(out_text_, text, limit); }

 private:
  bool waitFor(const std::string& stream, const std::string& text, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (stream.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      if (!readSome(int(left.count()))) return false;
    }
    return true;
  }

 public:
  // Waits for the end; the exit code, or 128 + the signal. A process still
  // running after `limit` is killed, and the result is -1.
  int wait(std::chrono::seconds limit = std::chrono::seconds(300)) {
    if (!child_.running()) return ending_.code >= 0 ? ending_.shellCode() : -1;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !readSome(int(std::min<int64_t>(left.count(), 100)))) {
        if (const std::optional<host::Ending> ending = child_.poll()) {
          while (readSome(0)) {
          }
          ending_ = *ending;
          return ending_.shellCode();
        }
        if (left.count() <= 0) {
          child_ = host::Subprocess();
          return -1;
        }
      }
    }
  }
  // Whether it has ended, without waiting.
  bool ended() {
    if (!child_.running()) return true;
    const std::optional<host::Ending> ending = child_.poll();
    if (ending) ending_ = *ending;
    return ending.has_value();
  }
  // How it ended, once wait() has seen it.
  const host::Ending& ending() const { return ending_; }

  const std::string& out() const { return out_text_; }
  const std::string& err() const { return err_text_; }

 private:
  // One read from whichever pipe has data; false once both are closed or
  // the timeout passed.
  bool readSome(int timeoutMs) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (out_ < 0 && err_ < 0) return false;
    if (poll(fds, 2, timeoutMs) <= 0) return false;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      int& fd = i == 0 ? out_ : err_;
      if (n <= 0) {
        close(fd);
        fd = -1;
      } else {
        (i == 0 ? out_text_ : err_text_).append(buffer, size_t(n));
      }
    }
    return true;
  }

  host::Subprocess child_;
  host::Ending ending_;
  int out_ = -1, err_ = -1;
  std::string out_text_, err_text_;
};

struct Outcome {
  int code = -1;        // the exit code, or 128 + the signal that killed it
  bool exited = false;  // by exit, not by a signal
  std::string out;
  std::string err;
};

// Waits for the process's end (killing it after `limit`, as wait() does);
// what it wrote and how it ended.
inline Outcome outcomeOf(Process& p, std::chrono::seconds limit = std::chrono::seconds(300)) {
  Outcome o;
  o.code = p.wait(limit);
  o.exited = p.ending().exited;
  o.out = p.out();
  o.err = p.err();
  return o;
}

// Runs a program to its end, its stdout and stderr read through pipes (so
// stdout is not a terminal, as in any script), with `env` and `cwd` as for
// Process.
inline Outcome runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                          const std::string& cwd = "") {
  Process p(argv, env, cwd);
  return outcomeOf(p);
}

// The same for the binary.
inline Outcome runFishtank(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  std::vector<std::string> argv = {FISHTANK_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProgram(argv, env);
}

// Runs a program to its end; {exit code, stdout}.
inline std::pair<int, std::string> runToEnd(const std::vector<std::string>& argv,
                                            const std::vector<std::string>& env = {}) {
  Process p(argv, env);
  if (!p.started()) return {-1, ""};
  const int code = p.wait();
  return {code, p.out()};
}

// Whether any process of the process group `group` is alive (a zombie
// waiting for whoever adopted it to collect it is not), after waiting up to
// `limit` for them to go: a killed process takes a moment to end.
inline bool groupLivesOn(pid_t group, std::chrono::seconds limit = std::chrono::seconds(10)) {
  const auto alive = [group] {
    // Processes come and go while /proc is read: a scan that fails counts
    // as one that found the group, and the next scan looks again.
    std::error_code error;
    std::filesystem::directory_iterator it("/proc", error);
    for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
      const std::filesystem::directory_entry& e = *it;
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string stat = readFile(e.path() / "stat");
      const size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      long parent = 0, pgrp = 0;
      if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &pgrp) == 3 && pgrp == group &&
          state != 'Z')
        return true;
    }
    return bool(error);
  };
  const auto end = std::chrono::steady_clock::now() + limit;
  while (alive()) {
    if (std::chrono::steady_clock::now() >= end) return true;
    usleep(5'000);
  }
  return false;
}

// The video packets ffprobe counts in the file's first video stream; -1
// when it does not play.
inline int videoPackets(const std::filesystem::path& video) {
  const auto [code, packets] = runToEnd({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0",
                                         "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", video.string()});
  return code == 0 && !packets.empty() ? std::atoi(packets.c_str()) : -1;
}

}  // namespace host_test
