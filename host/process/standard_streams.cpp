#include "host/process/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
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

#ifdef _WIN32
// A program for the GUI subsystem starts without standard streams: when it
// was started from a console (cmd, PowerShell), what it says goes to that
// console, as a console program's would. Streams it was given (a
// redirection, a pipe) are kept; started from Explorer there is no console
// to attach to, and none is made.
void attachParentConsole() {
  const auto given = [](DWORD stream) {
    const HANDLE h = GetStdHandle(stream);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
  };
  const bool out = given(STD_OUTPUT_HANDLE), err = given(STD_ERROR_HANDLE);
  if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  const auto reopen = [](DWORD stream, int fd) {
    const HANDLE h = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    SetStdHandle(stream, h);
    const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (opened < 0) return;
    _dup2(opened, fd);
    if (opened != fd) _close(opened);
  };
  if (!out) reopen(STD_OUTPUT_HANDLE, STDOUT_FILENO);
  if (!err) reopen(STD_ERROR_HANDLE, STDERR_FILENO);
}
#endif

}  // namespace

bool openStandardStreams() {
#ifdef _WIN32
  attachParentConsole();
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
