// DOS standard output: to the virtual screen, or to this process's stdout.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/virtual_pc.h"

namespace host {

// Where DOS standard output goes: by default to the virtual screen whenever
// someone sees it (the window, captured or recorded frames), else to stdout
// as text; or forced to either, or to stdout as DOS's own bytes.
enum class DosOutput { automatic, screen, standardOutput, raw };

enum class DosOutputRoute {
  screen,  // the virtual text screen, as on a PC whose output is not redirected
  text,    // stdout, as readable UTF-8 text, to a terminal, a file or a pipe (see DosText)
  bytes,   // stdout, byte for byte (code page 437, LF CR), as DOS redirection stores it
};

// Where DOS output goes, given whether anyone sees the screen (the window,
// captured or recorded frames).
DosOutputRoute routeDosOutput(DosOutput output, bool picturesShown);

// A machine with this display code whose DOS output goes that way. A failed
// write to stdout stops the run (see writeStandardOutput); the text is lost.
vpc::MachineConfig machineConfig(uint8_t displayCode, DosOutputRoute route);

// Code page 437 bytes as UTF-8 text, as the screen would show them: one
// line end of the system's own (LF; CR LF on Windows) per DOS line end (LF
// CR, CR LF, or either alone), the bell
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
