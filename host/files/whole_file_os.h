// What files written whole need of the operating system; whole_file.cpp
// does the rest the same way everywhere. One file of each system behind it:
// whole_file_os.cpp (POSIX, a directory held by a descriptor) and
// win32/whole_file_os.cpp (Windows, every file named by its path).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/files/whole_file.h"

namespace host::os {

// The most bytes a file name may have.
inline constexpr size_t NAME_BYTES = 255;

// What tells one file from another: its device or volume, and its number.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool known = false;
};

// Random bytes from the system's entropy; false when it has none to give.
bool randomBytes(std::span<unsigned char> bytes);
// This process's number, where the entropy fails.
uint64_t processId();

// The directory `path`, held for naming files in it: a descriptor, or
// AT_FDCWD where the system names files by their paths; -1 with `error`
// set when it cannot be.
int holdDirectory(const std::string& path, int& error);
void releaseDirectory(int fd);

// Creates `name` in `dir` for reading and writing, failing if anything is
// there (EEXIST), a link included: a descriptor, or -1 with errno.
int createNewFile(const Directory& dir, const std::string& name);
// 0, or -1 with errno.
int closeFile(int fd);
FileIdentity identityOf(int fd);
// The file under the name, not what a link there leads to.
FileIdentity identityAt(const Directory& dir, const std::string& name);
// What stands under `name` in `dir` when it is something that a file
// written whole must not replace (a named pipe, a device, a socket: what
// reads or writes them would lose its other end): its kind, as "a named
// pipe". Empty when nothing is there, or a file, or a link.
std::string unreplaceableKind(const Directory& dir, const std::string& name);
// Renames `from` to `to` in `dir`: over a file there when `replace`, else
// never (EEXIST). 0, or -1 with errno.
int renameIn(const Directory& dir, const std::string& from, const std::string& to, bool replace);
void removeIn(const Directory& dir, const std::string& name);

}  // namespace host::os
