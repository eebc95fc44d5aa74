/*
 * Moves whole keys into a ring buffer and hands them out byte by byte.
 */
#include "host/run/key_queue.h"

namespace host {

bool KeyQueue::push(std::span<const uint8_t> codes, bool release) {
  if (codes.empty()) return false;
  const size_t n = codes.size();
  // The up arrow (E0 48) gets 0xC8 and keypad 8 gets 0x48; masking the break bit lets a release
  // find its press.
  const size_t key = (n > 1 ? 0x80 : 0) | (codes.back() & 0x7F);
  if (release) {
    if (!held_[key]) return false;
    held_[key] = false;
    kept_ -= n;  // its room was kept
  } else {
    const size_t keep = held_[key] ? 0 : n;
    if (size_ + kept_ + n + keep > CAPACITY) return false;
    held_[key] = true;
    kept_ += keep;
  }
  for (const uint8_t code : codes) bytes_[(first_ + size_++) % CAPACITY] = code;
  return true;
}

std::optional<uint8_t> KeyQueue::pop() {
  if (size_ == 0) return std::nullopt;
  const uint8_t code = bytes_[first_];
  first_ = (first_ + 1) % CAPACITY;
  --size_;
  return code;
}

}  // namespace host
