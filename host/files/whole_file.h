// Files that appear whole or not at all: written under a temporary name in
// the same directory and named once complete, never over a file that was
// not meant to be replaced.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <span>
#include <string>

#ifdef _WIN32
// Windows names every file by its path (host/files/win32/whole_file.cpp).
#define AT_FDCWD (-100)
#endif

namespace host {

enum class IfExists { replace, keep };

// The message when IfExists::keep finds a file already under the name.
inline constexpr const char* FILE_EXISTS = "file exists";

// The message when --overwrite meets something that is not a file, of the
// kind given ("a named pipe"), under a name to be written.
std::string replacesOnlyFiles(const std::string& path, const std::string& kind);

// A directory that files are written in, held open: they go into this
// directory even if its name is given to another one (or to a link)
// meanwhile. By default the current directory, by name.
class Directory {
 public:
  Directory() = default;
  explicit Directory(std::string path);
  ~Directory();
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  static const Directory& current();
  // For the *at() calls; -1 when it could not be opened (openError()).
  int fd() const { return fd_; }
  int openError() const { return openError_; }
  // "DIR/NAME", as messages name the file `name` in it.
  std::string shown(const std::string& name) const;

 private:
  int fd_ = AT_FDCWD;
  int openError_ = 0;
  std::string path_;
};

// A file that this process created itself (O_CREAT | O_EXCL | O_NOFOLLOW),
// under a hidden name beside its final one that nobody can guess: nothing
// planted under that name beforehand is ever written through. The name is
// ".NAME.tmp-" and ten random letters or digits, NAME cut short where the
// whole would pass the 255 bytes a file name may have. The file stays until
// it is published or discarded.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile();
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&& other) noexcept;

  // Creates the temporary file for `path`, a name in `dir` (which must
  // outlive this file); an error message (errno set), or empty.
  std::string create(const std::string& path, const Directory& dir = Directory::current());

  bool created() const { return !path_.empty(); }
  // Open from create() until close().
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Closes the descriptor; false, with errno set, when the system reports
  // that what was written did not all reach the file.
  bool close();

  // Gives the whole file the name `path`. With IfExists::keep a file that
  // stands there, even one that appeared since the run began, is never
  // replaced: the message is FILE_EXISTS. With IfExists::replace only a
  // file or a link is: a named pipe, a device or a socket is not (the
  // message says which). On any failure the file stays
  // under its temporary name for the caller to keep or discard. An error
  // message, FILE_EXISTS, or empty.
  std::string publish(const std::string& path, IfExists ifExists);

  // Publishes it as the first free of "STEM-1.EXT", "STEM-2.EXT" and so on
  // beside `path`, replacing nothing. The name used, or empty with `error`
  // set.
  std::string publishUnderFreeName(const std::string& path, std::string& error);

  // Removes the file, if its name still holds this file.
  void discard();

 private:
  // The temporary name still holds the file that was created.
  bool nameHoldsIt() const;

  int fd_ = -1;
  const Directory* dir_ = &Directory::current();
  std::string path_;
  uint64_t device_ = 0;  // what tells this file from another
  uint64_t inode_ = 0;
};

// Writes `bytes` as the file `path` in `dir`, whole or not at all. An error
// message, FILE_EXISTS, or empty.
std::string writeWholeFile(const std::string& path, std::span<const uint8_t> bytes, IfExists ifExists,
                           const Directory& dir = Directory::current());

}  // namespace host
