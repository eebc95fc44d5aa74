/*
 * Copies argc arguments byte for byte, the program name included.
 */
#include "host/process/command_line.h"

namespace host {

std::vector<std::string> commandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace host
