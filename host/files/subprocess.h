// Child processes: ffmpeg for a recording, and whatever the tests start.
// One file of each system behind it: subprocess.cpp (POSIX: posix_spawn,
// process groups, descriptors) and win32/subprocess.cpp (Windows:
// CreateProcess, job objects, the C runtime's descriptors over handles).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The device that reads as empty and takes whatever is written.
#ifdef _WIN32
inline constexpr const char* NULL_DEVICE = "NUL";
#else
inline constexpr const char* NULL_DEVICE = "/dev/null";
#endif

// Where one of a child's standard streams goes: an open descriptor (on
// Windows, of the C runtime), or a file (read for standard input, created or
// truncated for the others). With neither, the child shares this process's
// stream.
struct Stream {
  int fd = -1;
  std::filesystem::path file;

  static Stream descriptor(int fd) { return {fd, {}}; }
  static Stream toFile(std::filesystem::path file) { return {-1, std::move(file)}; }
  static Stream null() { return toFile(NULL_DEVICE); }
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
  // signal ends this process at once (host/process/signals.h). On Windows
  // the group is a job object that ends with this process, however it ends.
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
// them. One that is still running when its Subprocess goes is killed. On
// Windows a child has no console window (and none of this process's): its
// standard streams are the ones given or this process's.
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
  // of its own (what a program there started goes too). Windows has no
  // signals: any ends the child as end() does.
  void signal(int signal) const;
  // Asks the child (and its group) to end, as SIGTERM does: ffmpeg then
  // finishes its file. Windows has no such request for a program without a
  // console of ours: there the child is ended at once.
  void askToEnd() const;
  // Ends the child and its group at once, as SIGKILL does.
  void end() const;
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

  int64_t pid_ = -1;                  // the process's number; on Windows, its handle
  [[maybe_unused]] int64_t job_ = 0;  // Windows: the job object of its group, or 0
  bool ownGroup_ = false;
  int startError_ = 0;
};

// A pipe to a child's standard input whose writes wait for the child for a
// limited time only: a hung child is noticed. Neither end is inherited by
// other children.
class ChildInput {
 public:
  ChildInput() = default;
  ~ChildInput();
  ChildInput(const ChildInput&) = delete;
  ChildInput& operator=(const ChildInput&) = delete;

  // Makes the pipe; an error message, or empty.
  std::string open();
  // The child's end, for its Command.
  Stream childEnd() const { return Stream::descriptor(childEnd_); }
  // Once the child has its copy (or failed to start): lets go of its end.
  void started();

  enum class Sent { all, gone, stalled };
  // Writes all of `bytes`: `gone` when the child's end is closed, `stalled`
  // when the child took nothing for `stall`.
  Sent write(std::span<const uint8_t> bytes, std::chrono::milliseconds stall);
  // Closes this end: the child reads the end of its input.
  void close();

 private:
  int ownEnd_ = -1, childEnd_ = -1;
};

// How a child opens its standard output again by name, so that it may seek
// in it ("/proc/self/fd/1"), or empty where the system has no such name.
std::string standardOutputByName();

// The size of the open file `fd`, or 0 when it cannot be told.
uint64_t sizeOfOpenFile(int fd);

// The executable `name` in a directory of PATH, or empty: for telling
// whether a program can be started before anything else is done. On
// Windows, `name`.exe beside this program first, then on PATH, as a child
// is started (never from the current directory).
std::filesystem::path findOnPath(std::string_view name);

}  // namespace host
