/*
 * Starts child processes with posix_spawnp, follows them until they end, and feeds one through a
 * pipe whose writes give up on a hung reader. The Subprocess constructor turns a Command into
 * stream, directory, signal and group settings; wait() and poll() then collect the ending and pass
 * through reaped(), which clears pid_, the field that the other calls check first. For piped input
 * the order is open(), start the child with childEnd(), started(), write() and close().
 */
#include "host/files/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/process/signals.h"

extern char** environ;

namespace host {
namespace {

std::string_view nameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// This process's environment with `changes` applied.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
  // Inherited entries that a change names are dropped first, so no name appears twice. With
  // HOME=/a inherited, "HOME=/b" leaves only the new entry and "HOME=" leaves none.
  std::vector<std::string> all;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry = *e;
    bool changed = false;
    for (const std::string& c : changes) changed = changed || nameOf(c) == nameOf(entry);
    if (!changed) all.emplace_back(entry);
  }
  for (const std::string& c : changes)
    if (c.back() != '=') all.push_back(c);
  return all;
}

// The pointers lead into `strings`, which must stay alive and unchanged while they are used. The
// closing null marks the end of the list for exec.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

Ending endingOf(int status) {
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
  if (WIFSIGNALED(status)) return {false, WTERMSIG(status)};
  return {false, -1};
}

}  // namespace

std::string Ending::describe() const {
  if (waitError != 0) return std::string("lost: ") + std::strerror(waitError);
  if (exited) return "exit code " + std::to_string(code);
  return std::string("killed by ") + strsignal(code);
}

Subprocess::Subprocess(const Command& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd) {
    // A descriptor wins over a file. The copy that dup2 makes lacks close-on-exec, so a pipe end
    // opened with O_CLOEXEC still reaches this child.
    const Stream& s = command.streams[size_t(fd)];
    if (s.fd >= 0)
      posix_spawn_file_actions_adddup2(&actions, s.fd, fd);
    else if (!s.file.empty())
      posix_spawn_file_actions_addopen(&actions, fd, s.file.c_str(), fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC,
                                       0644);
  }
  // Actions run in the order they are added, so relative stream files are opened from this
  // process's directory, before the change.
  if (!command.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, command.directory.c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Ignored signals and the blocked mask survive exec, so both are reset here for the child.
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (command.ownGroup) {
    // Group 0 means a new group numbered like the child, which is why signal() can reach it as
    // -pid_.
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);

  std::vector<std::string> args = command.argv;
  std::vector<std::string> env = environmentWith(command.environment);
  const std::vector<char*> argv = pointersTo(args), envp = pointersTo(env);
  pid_t pid = -1;
  // posix_spawnp returns its error instead of setting errno. An empty argv is refused before
  // args[0] is read.
  startError_ = args.empty() ? EINVAL : posix_spawnp(&pid, args[0].c_str(), &actions, &attr, argv.data(), envp.data());
  pid_ = startError_ == 0 ? pid : -1;
  ownGroup_ = command.ownGroup;
  if (ownGroup_ && pid_ > 0) killGroupOnAbruptEnd(int(pid_));
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
}

Subprocess::~Subprocess() { kill(); }

Subprocess::Subprocess(Subprocess&& other) noexcept
    : pid_(other.pid_), ownGroup_(other.ownGroup_), startError_(other.startError_) {
  // Only one object may own the child: with -1 here, the destructor of `other` kills nothing.
  other.pid_ = -1;
}

Subprocess& Subprocess::operator=(Subprocess&& other) noexcept {
  if (this != &other) {
    // The child held so far is killed and waited for before its number is overwritten; afterwards
    // nothing could reach it.
    kill();
    pid_ = other.pid_;
    ownGroup_ = other.ownGroup_;
    startError_ = other.startError_;
    other.pid_ = -1;
  }
  return *this;
}

void Subprocess::kill() {
  // Without a child there is nothing to wait for. Otherwise this blocks until the killed child has
  // been collected.
  if (pid_ <= 0) return;
  signal(SIGKILL);
  wait();
}

void Subprocess::signal(int signal) const {
  // The check matters: kill() with -1 would signal every process this one may signal.
  if (pid_ > 0) ::kill(pid_t(ownGroup_ ? -pid_ : pid_), signal);
}

void Subprocess::askToEnd() const { signal(SIGTERM); }

void Subprocess::end() const { signal(SIGKILL); }

void Subprocess::reaped() {
  // The group keeps the child's number while anything is left in it, so
  // that number cannot have gone to another process meanwhile.
  if (ownGroup_) {
    ::kill(pid_t(-pid_), SIGKILL);
    forgetGroupOnAbruptEnd(int(pid_));
  }
  // Cleared last, since the group calls above still need the number.
  pid_ = -1;
}

Ending Subprocess::wait() {
  if (pid_ <= 0) return {false, -1, ECHILD};
  int status = 0;
  while (waitpid(pid_t(pid_), &status, 0) < 0) {
    if (errno == EINTR) continue;
    // Saved before reaped(), whose kill() may change errno.
    const int e = errno;
    reaped();
    return {false, -1, e};
  }
  reaped();
  return endingOf(status);
}

std::optional<Ending> Subprocess::waitFor(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Looks before checking the time, so a limit of 0 still notices a child that has ended. With
    // 25 ms it looks at about 0, 10, 20 and 30 ms.
    if (std::optional<Ending> ending = poll()) return ending;
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    usleep(10'000);
  }
}

std::optional<Ending> Subprocess::poll() {
  if (pid_ <= 0) return Ending{false, -1, ECHILD};
  int status = 0;
  const pid_t done = waitpid(pid_t(pid_), &status, WNOHANG);
  // Zero means the child is still running; pid_ stays, and a later call can ask again.
  if (done == 0) return std::nullopt;
  const int e = errno;
  reaped();
  if (done < 0) return Ending{false, -1, e};
  return endingOf(status);
}

ChildInput::~ChildInput() {
  started();
  close();
}

std::string ChildInput::open() {
  int fds[2];
  // Close-on-exec matters for the write end: another child holding a copy would keep this one from
  // seeing the end of its input.
  if (pipe2(fds, O_CLOEXEC) != 0) return std::string("cannot make a pipe: ") + std::strerror(errno);
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // fewer, larger writes; a hint only
  // Only this end waits in poll(), so that a hung child is noticed.
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  childEnd_ = fds[0];
  ownEnd_ = fds[1];
  return "";
}

void ChildInput::started() {
  // While this process held the read end too, a dead child would show up as a full pipe
  // (`stalled`) and not as EPIPE (`gone`).
  if (childEnd_ >= 0) ::close(childEnd_);
  childEnd_ = -1;
}

ChildInput::Sent ChildInput::write(std::span<const uint8_t> bytes, std::chrono::milliseconds stall) {
  using Clock = std::chrono::steady_clock;
  // The limit counts from the last progress, not from the start, so a slow child may take far
  // longer than `stall` in all. SIGPIPE must not be at its default here, or it ends the process
  // before EPIPE is seen.
  Clock::time_point progress = Clock::now();
  while (!bytes.empty()) {
    const ssize_t n = ::write(ownEnd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes = bytes.subspan(size_t(n));
      progress = Clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) return Sent::gone;  // EPIPE: the child's end is closed
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(progress + stall - Clock::now());
    if (left.count() <= 0) return Sent::stalled;
    pollfd p{ownEnd_, POLLOUT, 0};
    // The result is not needed, as the next write() tells what happened. With a `stall` of 250 ms
    // and no progress, the waits are about 100, 100 and 50 ms.
    poll(&p, 1, int(std::min<int64_t>(left.count(), 100)));
  }
  return Sent::all;
}

void ChildInput::close() {
  if (ownEnd_ >= 0) ::close(ownEnd_);
  ownEnd_ = -1;
}

std::string standardOutputByName() {
  std::error_code ec;
  // "self" is whichever process opens the name, so in the child it leads to the child's own
  // output.
  return std::filesystem::is_directory("/proc/self/fd", ec) ? "/proc/self/fd/1" : "";
}

uint64_t sizeOfOpenFile(int fd) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
}

std::filesystem::path findOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  const std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  // `<=` lets a trailing colon yield a last, empty entry, which stands for the current directory.
  // "/a::/b" gives "/a", "." and "/b", with `from` at 0, 3 and 4, then 7, past the size of 6.
  for (size_t from = 0; from <= dirs.size();) {
    const size_t colon = std::min(dirs.find(':', from), dirs.size());
    const std::string_view dir = dirs.substr(from, colon - from);
    const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
    std::error_code ec;
    // Directories can pass the X_OK test too, hence the check for a regular file.
    if (std::filesystem::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return candidate;
    from = colon + 1;
  }
  return {};
}

}  // namespace host
