/*
 * Turns one option's text into a typed value, or into a one-line message that starts with the
 * option and says what is wrong. Values made of several parts (a key press, a frame range, a size)
 * are cut at their separator, and each number goes through the same number parser, told which part
 * it reads so that the message can say so. A caller must look at the message first: the value
 * counts only when the message is empty. Nothing is kept between calls.
 */
#include "host/options/option_values.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>

#include "host/options/options.h"
#include "host/process/quoting.h"
#include "host/run/frame_range.h"
#include "host/run/keyboard.h"

namespace host {
namespace {

// The art sheet is always a PNG file, whatever it is called; a name that says
// otherwise is a mistake.
bool endsInPng(std::string_view file) {
  // The case is ignored, so "ART.PNG" passes. A name that is only ".png" has no extension for
  // std::filesystem and is refused.
  return strcasecmp(std::filesystem::path(file).extension().string().c_str(), ".png") == 0;
}

// Leaves `out` untouched when the text is empty; `what` ("file" or "directory") only words the
// message.
std::string named(std::string_view option, std::string_view text, std::string& out, std::string_view what) {
  if (text.empty()) return std::string(option) + ": empty " + std::string(what) + " name";
  out = std::string(text);
  return "";
}

}  // namespace

std::string problem(std::string_view option, std::string_view what, std::string_view value) {
  return std::string(option) + ": " + std::string(what) + ": " + quoted(value);
}

Number parseNumber(std::string_view option, std::string_view what, std::string_view text, uint64_t min, uint64_t max,
                   bool allowHex) {
  // The space belongs to `what`, so an empty one gives "must be from 1 to 9" and "width" gives
  // "width must be from 1 to 9".
  const std::string range = what.empty() ? "" : std::string(what) + " ";
  const std::string outOfRange = range + "must be from " + std::to_string(min) + " to " + std::to_string(max);
  std::string_view digits = text;
  int base = 10;
  bool negative = false;
  // The minus is taken off only to choose the message: "-5" is a number out of range, while "-x"
  // is not a number. Even "-0" is refused as out of range.
  if (!digits.empty() && digits[0] == '-') {
    negative = true;
    digits.remove_prefix(1);
  }
  // from_chars takes no 0x prefix in base 16, so it is removed here. A bare "0x" is too short to
  // match, stays decimal and fails on the "x".
  if (allowHex && digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    base = 16;
  }
  const auto isDigit = [base](char c) {
    return (c >= '0' && c <= '9') || (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
  };
  // Checking every character first means that from_chars can then fail only by overflow. Empty
  // text, a leading "+" and surrounding spaces all end here.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit))
    return {0, problem(option, range + "not a number", text)};
  if (negative) return {0, problem(option, outOfRange, text)};
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // A number too big for 64 bits sets `ec` and gets the same message as one beyond `max`.
  if (ec != std::errc() || end != digits.data() + digits.size() || value < min || value > max)
    return {0, problem(option, outOfRange, text)};
  return {value, ""};
}

std::string parseKeyPress(std::string_view option, std::string_view text, KeyPress& key) {
  const size_t at = text.find('@');
  // Example: "esc@100+20" splits into the name "esc", the frame "100" and the hold "20".
  if (at == std::string_view::npos) return problem(option, "expected NAME@FRAME or NAME@FRAME+FRAMES", text);
  const std::string_view name = text.substr(0, at);
  std::string_view when = text.substr(at + 1);
  std::string_view hold;
  if (const size_t plus = when.find('+'); plus != std::string_view::npos) {
    hold = when.substr(plus + 1);
    when = when.substr(0, plus);
    // Refused here because an empty `hold` means further down that no "+" was given.
    if (hold.empty()) return problem(option, "missing frame count after \"+\"", text);
  }
  const std::optional<uint8_t> code = scanCodeForKeyName(name);
  if (!code) return problem(option, "unknown key (esc, space, enter, a-z, 0-9)", text);
  // Frames count from 0, so the last one is one less than the largest count.
  const Number frame = parseNumber(option, "frame", when, 0, MAX_FRAME_COUNT - 1);
  // The number's own message quotes only its part, so the whole text is added to show which key
  // press is meant.
  if (!frame.error.empty()) return frame.error + " in " + quoted(text);
  key.name = std::string(name);
  key.scanCode = *code;
  key.frame = frame.value;
  // Without "+FRAMES" the duration keeps the value the KeyPress came with. The other fields are
  // already written if the hold turns out bad, so `key` must be dropped on an error, as `appended`
  // does.
  if (!hold.empty()) {
    const Number frames = parseNumber(option, "hold", hold, 1, MAX_FRAME_COUNT);
    if (!frames.error.empty()) return frames.error + " in " + quoted(text);
    key.duration = frames.value;
  }
  return "";
}

std::string fileName(std::string_view option, std::string_view text, std::string& out) {
  return named(option, text, out, "file");
}

std::string directoryName(std::string_view option, std::string_view text, std::string& out) {
  return named(option, text, out, "directory");
}

std::string recordFile(std::string_view option, std::string_view text, std::string& out) {
  // Empty text skips the ending check, so that fileName reports it as an empty name and not as a
  // wrong ending.
  if (!text.empty() && containerOf(std::string(text)).empty())
    return problem(option, "the file name must end in .mp4, .mkv, .webm or .gif", text);
  return fileName(option, text, out);
}

std::string artFile(std::string_view option, std::string_view text, std::string& out) {
  if (!text.empty() && !endsInPng(text)) return problem(option, "the file name must end in .png", text);
  return fileName(option, text, out);
}

std::string frameRange(std::string_view option, std::string_view text, std::optional<FrameRange>& out) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return problem(option, "expected FIRST:LAST", text);
  const Number first = parseNumber(option, "first frame", text.substr(0, colon), 0, MAX_CAPTURE_FRAME);
  if (!first.error.empty()) return first.error;
  // The text is cut at the first colon, so "1:2:3" leaves "2:3" as the last frame, which is not a
  // number.
  const Number last = parseNumber(option, "last frame", text.substr(colon + 1), 0, MAX_CAPTURE_FRAME);
  if (!last.error.empty()) return last.error;
  // Equal ends are allowed: "7:7" is the single frame 7. Code that uses the range can rely on
  // first <= last.
  if (last.value < first.value) return problem(option, "last frame before first", text);
  out = FrameRange{first.value, last.value};
  return "";
}

std::string frameSize(std::string_view option, std::string_view text, FrameSize& out) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return problem(option, "expected WIDTHxHEIGHT", text);
  const Number width = parseNumber(option, "width", text.substr(0, x), MIN_RECORD_SIDE, MAX_RECORD_SIDE);
  if (!width.error.empty()) return width.error;
  const Number height = parseNumber(option, "height", text.substr(x + 1), MIN_RECORD_SIDE, MAX_RECORD_SIDE);
  if (!height.error.empty()) return height.error;
  // Checked after both bounds, so "1281x960" is told about evenness and not about its range.
  if (width.value % 2 != 0 || height.value % 2 != 0) return problem(option, "width and height must be even", text);
  out = {int(width.value), int(height.value)};
  return "";
}

}  // namespace host
