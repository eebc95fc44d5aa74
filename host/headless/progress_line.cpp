/*
 * Words a run's figures and keeps them on one terminal row by writing over it. A frame's start
 * leads to draw() once next_ has passed; draw() sets the next time and keeps the text's length in
 * shown_, from which it and clear() know how much to blank. Ending the line unsets terminal_,
 * which silences every later call.
 */
#include "host/headless/progress_line.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "host/process/standard_streams.h"

namespace host {
namespace {

// Rounds before choosing the form, so 59.6 becomes 60 and reads "1:00" rather than "60 s"; 3725
// reads "1:02:05".
std::string duration(double seconds) {
  const auto s = uint64_t(std::llround(seconds));
  char text[32];
  if (s < 60)
    std::snprintf(text, sizeof text, "%llu s", static_cast<unsigned long long>(s));
  else if (s < 3600)
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(s / 60),
                  static_cast<unsigned long long>(s % 60));
  else
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                  static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
  return text;
}

std::string size(uint64_t bytes) {
  constexpr const char* UNITS[] = {"KiB", "MiB", "GiB", "TiB"};
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
  }
  double value = double(bytes) / 1024;
  size_t unit = 0;
  // Stops at the last unit, so larger sizes stay in TiB. 4404019 bytes become 4300.8 KiB, then
  // "4.2 MiB".
  while (value >= 1024 && unit + 1 < std::size(UNITS)) {
    value /= 1024;
    ++unit;
  }
  std::snprintf(text, sizeof text, value < 100 ? "%.1f %s" : "%.0f %s", value, UNITS[unit]);
  return text;
}

}  // namespace

// The time left assumes the average rate so far: frame 1200 of 3000 after 2 s makes 600 frames/s,
// and the remaining 1800 frames give "3 s left".
std::string progressText(const Progress& p) {
  std::string text(p.label);
  text += "frame ";
  text += std::to_string(p.frame);
  if (p.frames) text.append("/").append(std::to_string(*p.frames));
  const double rate = p.seconds > 0 ? double(p.frame) / p.seconds : 0;
  // A zero rate, at frame 0 or with no time passed, would divide by zero in the time left. The
  // test on the frames below keeps the unsigned difference from wrapping.
  if (rate > 0) {
    text.append(", ").append(std::to_string(std::llround(rate))).append(" frames/s");
    if (p.frames && *p.frames > p.frame)
      text.append(", ").append(duration(double(*p.frames - p.frame) / rate)).append(" left");
  }
  if (p.bytes) text.append(", ").append(size(*p.bytes));
  return text;
}

ProgressLine::ProgressLine(int fd, std::optional<uint64_t> frames, std::function<std::optional<uint64_t>()> bytes,
                           std::string label)
    : fd_(fd),
      terminal_(isatty(fd) == 1),
      frames_(frames),
      bytes_(std::move(bytes)),
      label_(std::move(label)),
      start_(Clock::now()),
      next_(start_ + QUIET) {}

void ProgressLine::draw() {
  const Clock::time_point now = Clock::now();
  // Counted from now, not from the time that was due, so a late redraw is not followed by a burst
  // to catch up.
  next_ = now + EVERY;
  const std::chrono::duration<double> seconds = now - start_;
  const std::string text =
      progressText({label_, completed_, frames_, seconds.count(), bytes_ ? bytes_() : std::nullopt});
  std::string line(1, '\r');
  line += text;
  // Spaces over what is left of a longer line: no terminal control codes.
  if (text.size() < shown_) line.append(shown_ - text.size(), ' ');
  write(line);
  shown_ = text.size();
  drawn_ = true;
}

void ProgressLine::clear() {
  if (!terminal_ || shown_ == 0) return;
  // A carriage return at each end with shown_ spaces between: the old text is overwritten and the
  // cursor is back at the row's start.
  std::string blank(shown_ + 2, ' ');
  blank.front() = blank.back() = '\r';
  write(blank);
  shown_ = 0;
  // Due at once, so the next frame's start brings the line back.
  next_ = Clock::now();
}

void ProgressLine::finish() {
  // Tests drawn_ and not shown_: a line that is cleared just now still gets its last figures,
  // while one that never appeared leaves nothing behind.
  if (!terminal_ || !drawn_) return;
  draw();
  write("\n");
  terminal_ = false;
}

void ProgressLine::write(const std::string& text) {
  // A terminal that fails to take the line leaves the run as it is.
  (void)writeAll(fd_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace host
