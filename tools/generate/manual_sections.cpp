// What help2man writes the manual page from, out of the tables --help is
// written from, so that the manual cannot fall behind them:
//   manual_sections --help          the options as --help lists them, without
//                                   its preamble, keys and exit codes, which
//                                   have sections of their own
//   manual_sections FILE DOCDIR     the KEYS, EXIT STATUS, AUTHOR and
//                                   COPYRIGHT sections, for help2man's
//                                   --include; DOCDIR holds the licence's text
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "host/options/options.h"
#include "host/options/window_key_table.h"
#include "host/process/about.h"
#include "host/process/exit_codes.h"

namespace {

// Text as roff shows it: backslashes and hyphens escaped.
std::string roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

// The same as a sentence of its own: the first letter capitalised and a
// full stop after.
std::string sentence(std::string_view text) {
  std::string out = roff(text);
  if (!out.empty()) out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
  if (!out.ends_with('.')) out += '.';
  return out;
}

// The key's names in bold.
std::string names(const host::WindowKeyHelp& key) {
  if (key.names[1].empty()) return ".B " + std::string(key.names[0]);
  return ".BR " + std::string(key.names[0]) + " \" or \" " + std::string(key.names[1]);
}

// "the fishtank developers", from "Copyright (c) 2026 the fishtank developers".
std::string_view holders(std::string_view copyright) {
  constexpr std::string_view MARK = "(c) ";
  copyright.remove_prefix(std::min(copyright.size(), copyright.find(MARK) + MARK.size()));
  return copyright.substr(std::min(copyright.size(), copyright.find(' ') + 1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::printf("Usage: fishtank [OPTION]...\n\nOptions:\n%s",
                host::optionHelp(host::commandLineOptions(), {}).c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: manual_sections --help | manual_sections FILE DOCDIR\n");
    return 2;
  }
  std::ofstream out(argv[1]);
  out << "[KEYS]\n";
  for (const host::WindowKeyHelp& key : host::WINDOW_KEYS)
    out << ".TP\n" << names(key) << "\n" << sentence(key.does) << "\n";
  out << ".PP\n" << sentence(host::OTHER_KEYS) << "\n\n[EXIT STATUS]\n";
  for (const host::ExitStatusHelp& s : host::EXIT_STATUSES)
    out << ".TP\n.B " << s.code << "\n" << sentence(s.when) << "\n";
  std::string copyright = sentence(host::copyrightLine());
  if (const size_t c = copyright.find("(c)"); c != std::string::npos) copyright.replace(c, 3, "\\(co");
  out << "\n[AUTHOR]\nWritten by " << roff(holders(host::copyrightLine())) << ".\n\n[COPYRIGHT]\n"
      << copyright << "\n.PP\nReleased under the " << host::licenceName()
      << " licence: anyone may use, copy, change, publish and pass on fishtank, free of charge, provided the "
         "copyright notice and the licence go with it; it comes without warranty of any kind. The licence's whole "
         "text is in\n.IR "
      << roff(argv[2]) << "/copyright .\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "manual_sections: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
