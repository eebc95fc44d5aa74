// File names as the program keeps them: text in the command line's
// encoding, which is UTF-8 wherever it is read (Linux's file names are bytes
// as they are; Windows reads its command line wide and gets it as UTF-8).
// These turn them into the standard library's paths and back, which on
// Windows would otherwise go through the ANSI code page, losing every
// character outside it.
#pragma once

#include <filesystem>
#include <string>

namespace host {

std::filesystem::path pathOf(const std::string& name);
std::string nameOf(const std::filesystem::path& path);

}  // namespace host
