/*
 * Gathers the reader thread's bytes under a lock and hands back their tail.
 */
#include "host/files/output_tail.h"

namespace host {

void OutputTail::keep(const char* bytes, size_t n) {
  std::lock_guard lock(mutex_);
  text_.append(bytes, n);
  if (text_.size() > 2 * limit_) text_.erase(0, text_.size() - limit_);
}

std::string OutputTail::finish() {
  stopping_ = true;
  // Joined before locking, as the reader's last keep() calls need mutex_.
  if (reader_.joinable()) reader_.join();
  std::lock_guard lock(mutex_);
  if (text_.size() > limit_) text_.erase(0, text_.size() - limit_);
  return text_;
}

}  // namespace host
