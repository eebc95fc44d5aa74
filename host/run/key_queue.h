// Scan codes from a host's keyboard on their way to the machine's: one byte
// a display frame, so that a press and its release never fall into the
// same frame. The queue is bounded: keys sent faster than the frames take
// them are refused, and the sender told, rather than kept for minutes.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace host {

class KeyQueue {
 public:
  // About half a second of keys at 70 frames a second.
  static constexpr size_t CAPACITY = 32;

  // The set-1 bytes of one key pressed or released, all of them or none:
  // whether they were taken. A press is taken only with room kept for its
  // release, so that no key taken is left held down; the release of a key
  // whose press was not taken is not either.
  bool push(std::span<const uint8_t> codes, bool release);
  // The next byte for the keyboard, if any.
  std::optional<uint8_t> pop();
  bool empty() const { return size_ == 0; }

 private:
  std::array<uint8_t, CAPACITY> bytes_{};
  size_t first_ = 0, size_ = 0;
  // The keys held down, by make code (the extended ones from 0x80 on), and
  // the room kept for their releases.
  std::bitset<0x100> held_;
  size_t kept_ = 0;
};

}  // namespace host
