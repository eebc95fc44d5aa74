// Child processes: ffmpeg for a recording, and whatever the tests start.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Where one of a child's standard streams goes: an open descriptor, or a
// file (read for standard input, created or truncated for the others).
// With neither, the child shares this process's stream.
struct Stream {
  int fd = -1;
  std::filesystem::path file;

  static Stream descriptor(int fd) { return {fd, {}}; }
  static Stream toFile(std::filesystem::path file) { return {-1, std::move(file)}; }
  static Stream null() { return toFile("/dev/null"); }
};

struct Command {
  // argv[0] is a path, or a name looked up on PATH.
  std::vector<std::string> argv;
  // Changes to this process's environment: "NAME=value" sets NAME,
  // "NAME=" removes it.
  std::vector<std::string> environment = {};
  // Where the child starts; empty for here.
  std::filesystem::path directory = {};
  std::array<Stream, 3> streams = {};  // standard input, output and error
  // A process group of its own, so that Ctrl+C in the terminal reaches this
  // process only (which then ends the child in order). Whatever is left in
  // the group once the child has ended and been waited for is killed: what
  // the child started goes with it. So does the whole group when a second
  // signal ends this process at once (host/process/signals.h).
  bool ownGroup = false;
};

// How a child ended.
struct Ending {
  bool exited = false;  // by exit; otherwise killed by a signal
  int code = -1;        // the exit code or the signal's number
  int waitError = 0;    // an errno value when the child could not be waited for

  // As a shell reports it: the exit code, or 128 plus the signal.
  int shellCode() const { return exited ? code : 128 + code; }
  // "exit code 3", "killed by Terminated".
  std::string describe() const;
};

// A started child. Every child begins with SIGINT, SIGTERM, SIGHUP and SIGPIPE at
// their defaults and no signal blocked, whatever this process does with
// them. One that is still running when its Subprocess goes is killed.
class Subprocess {
 public:
  Subprocess() = default;
  explicit Subprocess(const Command& command);
  ~Subprocess();
  Subprocess(Subprocess&& other) noexcept;
  Subprocess& operator=(Subprocess&& other) noexcept;

  // Started and not yet waited for.
  bool running() const { return pid_ > 0; }
  // Why it did not start, as an errno value (ENOENT: no such program); 0
  // when it did.
  int startError() const { return startError_; }
  // Sends the signal to the child, and to its whole group when it has one
  // of its own (what a program there started goes too).
  void signal(int signal) const;
  // Waits for the end.
  Ending wait();
  // Waits for the end at most `limit`; nothing if it has not ended by then.
  std::optional<Ending> waitFor(std::chrono::milliseconds limit);
  // The ending if the child has ended; never waits.
  std::optional<Ending> poll();

 private:
  void kill();
  // The child has been waited for; the rest of its group is ended.
  void reaped();

  pid_t pid_ = -1;
  bool ownGroup_ = false;
  int startError_ = 0;
};

// The executable `name` in a directory of PATH, or empty: for telling
// whether a program can be started before anything else is done.
std::filesystem::path findOnPath(std::string_view name);

}  // namespace host
