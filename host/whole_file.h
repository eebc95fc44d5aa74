// Files that appear whole or not at all: written under a temporary name in
// the same directory and named once complete.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace host {

enum class IfExists { replace, keep };

// The message when IfExists::keep finds a file already under the name.
inline constexpr const char* FILE_EXISTS = "file exists";

// A name in the same directory as `path` for writing it before it is whole:
// hidden, and never the same twice in a process.
std::string temporaryNameFor(const std::string& path);

// Gives a complete file written under `temporary` its final name, and
// removes the temporary name. An error message, FILE_EXISTS, or empty.
std::string publishFile(const std::string& temporary, const std::string& path, IfExists ifExists);

// Writes `bytes` as the file `path`, whole or not at all. An error message,
// FILE_EXISTS, or empty.
std::string writeWholeFile(const std::string& path, std::span<const uint8_t> bytes, IfExists ifExists);

// Writes all of `bytes` to the descriptor, as often as it takes; false on
// failure, with errno set.
bool writeAll(int fd, std::span<const uint8_t> bytes);

}  // namespace host
