// Values of options written as text: whole numbers and key presses, each
// checked, with one line naming what is wrong. Shared by the command line
// and the browser page's query string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace host
