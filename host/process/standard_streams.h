// The process's standard streams: open from the start, and output to
// standard output whose failure is noticed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace host {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file, pipe or socket opened later takes one of their numbers and gets
// what is meant for a standard stream. Call it before anything is opened;
// false if /dev/null cannot be opened.
bool openStandardStreams();

// Writes all of `bytes` to standard output. On failure it notes the first
// one and returns false: a closed pipe (EPIPE) asks the run to stop as
// SIGPIPE would, quietly; any other failure is kept as a message for
// standardOutputError().
bool writeStandardOutput(std::span<const uint8_t> bytes);
bool writeStandardOutput(std::string_view text);

// The first failure of writeStandardOutput() other than a closed pipe, as
// one line ("standard output: No space left on device"), or empty.
std::string standardOutputError();
// Whether standardOutputError() has a message: a flag read, cheap enough for
// every frame.
bool standardOutputFailed();

// Writes all of `bytes` to the descriptor, as often as it takes; false on
// failure, with errno set.
bool writeAll(int fd, std::span<const uint8_t> bytes);

}  // namespace host
