// The end of what a child writes on a stream: read from a pipe on a thread
// of its own as it comes, and only the last bytes kept, whatever the child
// writes and for however long. The pipe and its reading are the system's
// (output_tail_pipe.cpp, win32/output_tail_pipe.cpp), the rest is the same
// everywhere (output_tail.cpp).
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace host {

class OutputTail {
 public:
  // Keeps the last `limit` bytes (and at most twice that while reading).
  explicit OutputTail(size_t limit);
  ~OutputTail();
  OutputTail(const OutputTail&) = delete;
  OutputTail& operator=(const OutputTail&) = delete;

  // The pipe's end to give the child as its stream; -1 when no pipe could
  // be made.
  int childEnd() const { return childEnd_; }
  // Once the child has its copy: this process lets go of the child's end and
  // starts reading.
  void started();
  // Reads what is waiting in the pipe, without waiting for more (something
  // the child left behind may hold the pipe open), and stops reading. The
  // last `limit` bytes written.
  std::string finish();

 private:
  void read();
  // Adds what was read, dropping the oldest bytes past twice the limit.
  void keep(const char* bytes, size_t n);

  size_t limit_;
  int ownEnd_ = -1, childEnd_ = -1;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;  // guards text_
  std::string text_;
  std::thread reader_;
};

}  // namespace host
