// The program's arguments as text in UTF-8 on every system: Linux's as they
// are, and on Windows the wide command line converted (the narrow argv
// there holds only what the ANSI code page can).
#pragma once

#include <string>
#include <vector>

namespace host {

std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace host
