// A child's arguments as the one command line that Windows starts it with.
#pragma once

#include <string>
#include <vector>

namespace host {

// `argv` as one Windows command line, each argument quoted where it must be
// so that the C runtime's parser (and CommandLineToArgvW) gives back exactly
// these arguments: in double quotes when empty or holding a space, a tab or
// a double quote; a double quote in it, and the backslashes before one or
// before the closing quote, escaped by backslashes.
std::string windowsCommandLine(const std::vector<std::string>& argv);

}  // namespace host
