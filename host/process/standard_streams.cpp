#include "host/process/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include "host/process/signals.h"

namespace host {
namespace {

std::mutex g_mutex;  // guards g_error
std::string g_error;
std::atomic<bool> g_failed{false};  // set once g_error is

}  // namespace

bool openStandardStreams() {
#ifdef _WIN32
  // Windows has no numbers to reuse for a file opened first. What goes to
  // standard output goes as written, without a carriage return added.
  _setmode(STDOUT_FILENO, _O_BINARY);
  return true;
#else
  for (int fd = 0; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is `fd` itself: those below it are open.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      if (opened >= 0) close(opened);
      return false;
    }
  }
  return true;
#endif
}

bool writeStandardOutput(std::span<const uint8_t> bytes) {
  if (writeAll(STDOUT_FILENO, bytes)) return true;
  const int e = errno;
  if (e == EPIPE) {
    requestStop(SIGPIPE);
    return false;
  }
  std::lock_guard lock(g_mutex);
  if (g_error.empty()) g_error = std::string("standard output: ") + std::strerror(e);
  g_failed.store(true, std::memory_order_release);
  return false;
}

bool writeStandardOutput(std::string_view text) {
  return writeStandardOutput(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string standardOutputError() {
  std::lock_guard lock(g_mutex);
  return g_error;
}

bool standardOutputFailed() { return g_failed.load(std::memory_order_acquire); }

bool writeAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(size_t(n));
  }
  return true;
}

}  // namespace host
