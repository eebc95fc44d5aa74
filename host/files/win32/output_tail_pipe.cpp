// Windows: an anonymous pipe, neither end inherited but by the child it is
// given to, looked at with PeekNamedPipe so that the reader never waits in a
// read that something the child left behind could keep from ending.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>

#include "host/files/output_tail.h"

namespace host {
namespace {

// How often the reader looks whether there is something to read, or it is
// to stop.
constexpr DWORD POLL_MS = 20;
// Reads once stopping: a writer that never pauses cannot keep it reading.
constexpr int LAST_READS = 16;

}  // namespace

OutputTail::OutputTail(size_t limit) : limit_(limit) {
  HANDLE own = nullptr, child = nullptr;
  if (!CreatePipe(&own, &child, nullptr, 1 << 16)) return;
  ownEnd_ = _open_osfhandle(reinterpret_cast<intptr_t>(own), _O_RDONLY | _O_BINARY);
  childEnd_ = _open_osfhandle(reinterpret_cast<intptr_t>(child), _O_WRONLY | _O_BINARY);
}

OutputTail::~OutputTail() {
  finish();
  if (childEnd_ >= 0) _close(childEnd_);
  if (ownEnd_ >= 0) _close(ownEnd_);
}

void OutputTail::started() {
  if (childEnd_ >= 0) _close(childEnd_);
  childEnd_ = -1;
  if (ownEnd_ >= 0 && !reader_.joinable()) reader_ = std::thread([this] { read(); });
}

void OutputTail::read() {
  const HANDLE own = reinterpret_cast<HANDLE>(_get_osfhandle(ownEnd_));
  char buffer[16384];
  for (int last = LAST_READS; last > 0;) {
    const bool stopping = stopping_.load();
    if (stopping) --last;
    DWORD waiting = 0;
    if (!PeekNamedPipe(own, nullptr, 0, nullptr, &waiting, nullptr)) return;  // every writer is gone
    if (waiting == 0) {
      if (stopping) return;
      Sleep(POLL_MS);
      continue;
    }
    DWORD n = 0;
    if (!ReadFile(own, buffer, std::min<DWORD>(waiting, sizeof buffer), &n, nullptr) || n == 0) return;
    keep(buffer, n);
  }
}

}  // namespace host
