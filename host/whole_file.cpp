/*
 * Writes a file under a temporary name and gives it its real one once it is complete.
 * writeWholeFile() creates the temporary, fills it through writeAll(), closes it and passes it to
 * publishFile(), which links or renames it into place. After the temporary has been created, each
 * failure path unlinks it.
 */
#include "host/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/quoting.h"

namespace host {

// The process id separates processes and the counter separates calls: "a/b.txt" becomes
// "a/.b.txt.tmp-41-0" on the first call in process 41. Staying in one directory keeps link and
// rename on one file system.
std::string temporaryNameFor(const std::string& path) {
  static std::atomic<uint64_t> counter{0};
  const std::filesystem::path p(path);
  std::string name = ".";
  name += p.filename().string();
  name += ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  return (p.parent_path() / name).string();
}

// Gives the complete file its name: rename replaces, link never does.
std::string publishFile(const std::string& temporary, const std::string& path, IfExists ifExists) {
  if (ifExists == IfExists::keep) {
    const int linked = link(temporary.c_str(), path.c_str());
    // Saved at once, as access() and unlink() below may overwrite errno.
    const int e = errno;
    // File systems without hard links: look, then rename.
    const bool noLinks = linked != 0 && (e == EPERM || e == ENOTSUP || e == ENOSYS);
    // Without hard links, a free name falls through to the rename below.
    if (!noLinks || access(path.c_str(), F_OK) == 0) {
      unlink(temporary.c_str());
      if (linked == 0) return "";
      if (e == EEXIST || noLinks) return FILE_EXISTS;
      return "cannot name " + host::quoted(path) + ": " + std::strerror(e);
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int e = errno;
    unlink(temporary.c_str());
    return "cannot rename " + host::quoted(temporary) + " to " + host::quoted(path) + ": " + std::strerror(e);
  }
  return "";
}

std::string writeWholeFile(const std::string& path, std::span<const uint8_t> bytes, IfExists ifExists) {
  const std::string temporary = temporaryNameFor(path);
  // O_EXCL makes open fail on an existing temporary name instead of writing into that file.
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return "cannot write " + host::quoted(path) + ": " + std::strerror(errno);  // its temporary name
  const bool written = writeAll(fd, bytes);
  // close() may change errno, so the write's own error is kept for the message.
  const int writeErrno = errno;
  const bool closed = close(fd) == 0;
  if (!written || !closed) {
    const int e = !written ? writeErrno : errno;
    unlink(temporary.c_str());
    return "cannot write " + host::quoted(path) + ": " + std::strerror(e);
  }
  return publishFile(temporary, path, ifExists);
}

bool writeAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take fewer bytes than asked; the loop goes on with the rest.
    bytes = bytes.subspan(size_t(n));
  }
  return true;
}

}  // namespace host
