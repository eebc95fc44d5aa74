// Writes the manual page's KEYS and EXIT STATUS sections, for help2man's
// --include, from the tables --help is written from, so that the manual
// cannot fall behind them.
//   manual_sections FILE
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "host/options/window_key_table.h"
#include "host/process/exit_codes.h"

namespace {

// Text as roff shows it: backslashes and hyphens escaped, the first letter
// capitalised and a full stop after, as a sentence of its own.
std::string sentence(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  if (!out.empty()) out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
  if (!out.ends_with('.')) out += '.';
  return out;
}

// The key's names in bold.
std::string names(const host::WindowKeyHelp& key) {
  if (key.names[1].empty()) return ".B " + std::string(key.names[0]);
  return ".BR " + std::string(key.names[0]) + " \" or \" " + std::string(key.names[1]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: manual_sections FILE\n");
    return 2;
  }
  std::ofstream out(argv[1]);
  out << "[KEYS]\n";
  for (const host::WindowKeyHelp& key : host::WINDOW_KEYS)
    out << ".TP\n" << names(key) << "\n" << sentence(key.does) << "\n";
  out << ".PP\n" << sentence(host::OTHER_KEYS) << "\n\n[EXIT STATUS]\n";
  for (const host::ExitStatusHelp& s : host::EXIT_STATUSES)
    out << ".TP\n.B " << s.code << "\n" << sentence(s.when) << "\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "manual_sections: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
