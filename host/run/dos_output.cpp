// Where DOS standard output goes, and how it reads on a terminal.
#include "host/run/dos_output.h"

#include <array>
#include <memory>

#include "host/process/standard_streams.h"

namespace host {
namespace {

constexpr uint8_t LINE_FEED = 0x0A;
constexpr uint8_t CARRIAGE_RETURN = 0x0D;
constexpr uint8_t BELL = 0x07;
constexpr uint8_t BACKSPACE = 0x08;
constexpr uint8_t DELETE = 0x7F;
#ifdef _WIN32
constexpr std::string_view LINE_END = "\r\n";
#else
constexpr std::string_view LINE_END = "\n";
#endif

// Code page 437 as the VGA's font draws it: glyphs for the control codes too.
// Code 0 is a blank cell.
constexpr std::array<std::string_view, 32> CONTROL_GLYPHS = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
};
constexpr std::array<std::string_view, 128> HIGH_GLYPHS = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å", "É", "æ",      "Æ", "ô", "ö", "ò",
    "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º",      "¿", "⌐", "¬", "½",
    "¼", "¡", "«", "»", "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜",      "╛", "┐", "└", "┴",
    "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙",      "╘", "╒", "╓", "╫",
    "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀", "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ",      "Ω", "δ", "∞", "φ",
    "ε", "∩", "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00a0",
};

}  // namespace

DosOutputRoute routeDosOutput(DosOutput output, bool picturesShown) {
  switch (output) {
    case DosOutput::screen: return DosOutputRoute::screen;
    case DosOutput::standardOutput: return DosOutputRoute::text;
    case DosOutput::raw: return DosOutputRoute::bytes;
    case DosOutput::automatic: break;
  }
  // Someone sees the screen: in the window, and in every picture captured or
  // recorded. Otherwise nobody would, so the text goes where it can be read.
  return picturesShown ? DosOutputRoute::screen : DosOutputRoute::text;
}

std::string DosText::convert(std::span<const uint8_t> bytes) {
  std::string text;
  for (const uint8_t b : bytes) {
    if (b == LINE_FEED || b == CARRIAGE_RETURN) {
      // LF CR and CR LF are one line end each; any other LF or CR is one too.
      if (lineEnd_ != 0 && lineEnd_ != b) {
        lineEnd_ = 0;
      } else {
        text += LINE_END;
        lineEnd_ = b;
      }
      continue;
    }
    lineEnd_ = 0;
    if (b == BELL) continue;
    if (b == BACKSPACE)
      text += '\b';
    else if (b < 0x20)
      text += CONTROL_GLYPHS[b];
    else if (b == DELETE)
      text += "\u2302";
    else if (b < 0x80)
      text += char(b);
    else
      text += HIGH_GLYPHS[b - 0x80];
  }
  return text;
}

vpc::MachineConfig machineConfig(uint8_t displayCode, DosOutputRoute route) {
  vpc::MachineConfig config;
  config.displayCode = displayCode;
  switch (route) {
    case DosOutputRoute::screen: break;
    case DosOutputRoute::bytes:
      config.redirectedStdout = [](std::span<const uint8_t> bytes) { writeStandardOutput(bytes); };
      break;
    case DosOutputRoute::text:
      config.redirectedStdout = [text = std::make_shared<DosText>()](std::span<const uint8_t> bytes) {
        writeStandardOutput(text->convert(bytes));
      };
      break;
  }
  return config;
}

}  // namespace host
