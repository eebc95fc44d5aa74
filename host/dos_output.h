// DOS standard output: to the virtual screen, or to this process's stdout.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/options.h"

namespace host {

enum class DosOutputRoute {
  screen,        // the virtual text screen, as on a PC whose output is not redirected
  bytes,         // stdout, byte for byte, as DOS redirection stores it
  terminalText,  // stdout, as readable text (see DosText)
};

// Where the options send DOS output, given whether stdout is a terminal.
DosOutputRoute routeDosOutput(const Options& options, bool stdoutIsTerminal);

// Code page 437 bytes as UTF-8 text for a terminal, as the screen would show
// them: one newline per line end (LF CR, CR LF, or either alone), the bell
// left out, a backspace kept, every other byte its glyph (control codes
// too, so that no byte can act on the terminal).
class DosText {
 public:
  // The text of the next bytes; a line end split between two calls counts once.
  std::string convert(std::span<const uint8_t> bytes);

 private:
  uint8_t lineEnd_ = 0;  // the LF or CR that began the last line end, until paired
};

}  // namespace host
