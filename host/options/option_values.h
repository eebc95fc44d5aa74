// Values of options written as text: whole numbers, key presses, frame
// ranges and sizes, file names, each checked, with one line naming what is
// wrong. Shared by the command line and the browser page's query string.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/picture/record_encoding.h"
#include "host/run/frame_range.h"
#include "host/run/run_script.h"

namespace host {

// "OPTION: WHAT: "VALUE"" as a one-line message.
std::string problem(std::string_view option, std::string_view what, std::string_view value);

// A whole number within [min, max], written in decimal (or in hex after 0x
// when allowed); an error message on failure.
struct Number {
  uint64_t value = 0;
  std::string error;
};
Number parseNumber(std::string_view option, std::string_view what, std::string_view text, uint64_t min, uint64_t max,
                   bool allowHex = false);

// NAME@FRAME or NAME@FRAME+FRAMES into `key`; an error message, or empty.
std::string parseKeyPress(std::string_view option, std::string_view text, KeyPress& key);

// FIRST:LAST, each a frame a capture file name can number, LAST not before
// FIRST.
std::string frameRange(std::string_view option, std::string_view text, std::optional<FrameRange>& out);

// WxH, each side even (as the video encoders need) and within the bounds of
// a recording.
std::string frameSize(std::string_view option, std::string_view text, FrameSize& out);

// A name that is not empty: of a file, of a directory; a recording's, whose
// ending names a container; the art sheet's, which ends in .png.
std::string fileName(std::string_view option, std::string_view text, std::string& out);
std::string directoryName(std::string_view option, std::string_view text, std::string& out);
std::string recordFile(std::string_view option, std::string_view text, std::string& out);
std::string artFile(std::string_view option, std::string_view text, std::string& out);

}  // namespace host
