// POSIX: a pipe, read with poll() so that the reader never waits in a read
// that something the child left behind could keep from ending.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "host/files/output_tail.h"

namespace host {
namespace {

// How often the reader looks whether it is to stop.
constexpr int POLL_MS = 50;
// Reads once stopping: a writer that never pauses cannot keep it reading.
constexpr int LAST_READS = 16;

}  // namespace

OutputTail::OutputTail(size_t limit) : limit_(limit) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  ownEnd_ = fds[0];
  childEnd_ = fds[1];
}

OutputTail::~OutputTail() {
  finish();
  if (childEnd_ >= 0) close(childEnd_);
  if (ownEnd_ >= 0) close(ownEnd_);
}

void OutputTail::started() {
  if (childEnd_ >= 0) close(childEnd_);
  childEnd_ = -1;
  if (ownEnd_ >= 0 && !reader_.joinable()) reader_ = std::thread([this] { read(); });
}

void OutputTail::read() {
  char buffer[16384];
  for (int last = LAST_READS; last > 0;) {
    const bool stopping = stopping_.load();
    if (stopping) --last;
    pollfd p{ownEnd_, POLLIN, 0};
    const int ready = poll(&p, 1, stopping ? 0 : POLL_MS);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) {
      if (stopping) return;
      continue;
    }
    const ssize_t n = ::read(ownEnd_, buffer, sizeof buffer);
    if (n == 0) return;  // every writer is gone
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    keep(buffer, size_t(n));
  }
}

}  // namespace host
