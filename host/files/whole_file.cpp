/*
 * Writes a file under a random temporary name, then renames it to its final name once its content
 * is complete. writeWholeFile() shows the order: create(), write, close(), publish(), and
 * discard() after a failure. TemporaryFile remembers the device and inode from create() and
 * compares them before it renames or removes by name, so that another file put there is left
 * alone. The system calls are behind host::os, and names are resolved in a Directory that must
 * outlive the file.
 */
#include "host/files/whole_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/files/whole_file_os.h"
#include "host/process/file_names.h"
#include "host/process/quoting.h"
#include "host/process/standard_streams.h"

namespace host {
namespace {

constexpr size_t RANDOM_LETTERS = 10;
constexpr std::string_view TEMPORARY_MARK = ".tmp-";
// A name stays a name when it is cut: no UTF-8 sequence is split.
std::string cutToBytes(std::string name, size_t most) {
  if (name.size() <= most) return name;
  // name[end] is the first byte cut off; while it is a UTF-8 continuation byte, the cut moves
  // back. "aé" is 61 C3 A9: cut to 2 bytes, `end` goes from 2 to 1 and "a" is left.
  size_t end = most;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  name.resize(end);
  return name;
}

// Random letters and digits, from the system's entropy. Should that fail,
// the clock and a count stand in: the name is then guessable, but O_EXCL
// still refuses whatever was planted under it.
std::string randomLetters() {
  static constexpr std::string_view ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, RANDOM_LETTERS> bytes{};
  if (!os::randomBytes(bytes)) {
    static std::atomic<uint64_t> counter{0};
    uint64_t v = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ os::processId() << 40;
    // The count makes two calls differ even within one clock tick.
    v += 0x9E3779B97F4A7C15u * ++counter;
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(v);
      v = v >> 8 | v << 56;
    }
  }
  std::string letters;
  // The remainder picks one of 36 characters: byte 37 gives index 1, "b".
  for (unsigned char b : bytes) letters += ALPHABET[b % ALPHABET.size()];
  return letters;
}

std::string temporaryNameFor(const std::string& pathName) {
  const std::filesystem::path path = pathOf(pathName);
  // 255 - 1 - 5 - 10 leaves 239 bytes, so a name of 250 bytes is cut to 239 and the whole is
  // exactly 255.
  const size_t room = os::NAME_BYTES - 1 - TEMPORARY_MARK.size() - RANDOM_LETTERS;
  std::string name = ".";
  name += cutToBytes(nameOf(path.filename()), room);
  name += TEMPORARY_MARK;
  name += randomLetters();
  // Keeping the parent path puts the temporary file in the final file's directory, so publishing
  // is a rename within it.
  return nameOf(path.parent_path() / pathOf(name));
}

}  // namespace

std::string replacesOnlyFiles(const std::string& path, const std::string& kind) {
  return "will not replace " + host::quoted(path) + ", " + kind + " (--overwrite replaces only files)";
}

// Failure does not throw: fd() is then -1 and openError() tells why.
Directory::Directory(std::string path) : path_(std::move(path)) { fd_ = os::holdDirectory(path_, openError_); }

Directory::~Directory() { os::releaseDirectory(fd_); }

const Directory& Directory::current() {
  static const Directory here;
  return here;
}

std::string Directory::shown(const std::string& name) const { return path_.empty() ? name : path_ + "/" + name; }

// Only the descriptor goes; a file neither published nor discarded stays on disk.
TemporaryFile::~TemporaryFile() { close(); }

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : fd_(other.fd_), dir_(other.dir_), path_(std::move(other.path_)), device_(other.device_), inode_(other.inode_) {
  other.fd_ = -1;
  // A moved-from string has no certain content, and an empty path_ is what says that there is no
  // file to remove.
  other.path_.clear();
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    dir_ = other.dir_;
    path_ = std::move(other.path_);
    device_ = other.device_;
    inode_ = other.inode_;
    other.fd_ = -1;
    other.path_.clear();
  }
  return *this;
}

std::string TemporaryFile::create(const std::string& path, const Directory& dir) {
  // An earlier file of this object is let go, not removed.
  close();
  path_.clear();
  dir_ = &dir;
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::string name = temporaryNameFor(path);
    const int fd = os::createNewFile(dir, name);
    // Only a name already taken is worth another try with new letters; other errors end the loop.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      // Building the message may change errno, which callers read afterwards.
      const int e = errno;
      std::string message = "cannot create " + host::quoted(dir.shown(name)) + ": " + std::strerror(e);
      errno = e;
      return message;
    }
    const os::FileIdentity identity = os::identityOf(fd);
    fd_ = fd;
    path_ = name;
    device_ = identity.device;
    inode_ = identity.inode;
    return "";
  }
  std::string message =
      "cannot create a temporary file beside " + host::quoted(dir.shown(path)) + ": " + std::strerror(EEXIST);
  errno = EEXIST;
  return message;
}

bool TemporaryFile::close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  // Cleared whatever the outcome, so the descriptor is not closed twice, and a second call returns
  // true.
  fd_ = -1;
  return os::closeFile(fd) == 0;
}

bool TemporaryFile::nameHoldsIt() const {
  if (path_.empty()) return false;
  const os::FileIdentity identity = os::identityAt(*dir_, path_);
  return identity.known && identity.device == device_ && identity.inode == inode_;
}

std::string TemporaryFile::publish(const std::string& path, IfExists ifExists) {
  if (!nameHoldsIt()) return host::quoted(dir_->shown(path_)) + " was replaced by another file";
  // A rename would replace a pipe, device or socket without complaint, so the kind is looked up
  // first.
  if (ifExists == IfExists::replace)
    if (const std::string kind = os::unreplaceableKind(*dir_, path); !kind.empty())
      return replacesOnlyFiles(dir_->shown(path), kind);
  const int done = os::renameIn(*dir_, path_, path, ifExists == IfExists::replace);
  if (done == 0) {
    // The name is no longer temporary: a later discard() must find nothing to remove.
    path_.clear();
    return "";
  }
  if (errno == EEXIST) return FILE_EXISTS;
  return "cannot name " + host::quoted(dir_->shown(path)) + ": " + std::strerror(errno);
}

std::string TemporaryFile::publishUnderFreeName(const std::string& path, std::string& error) {
  constexpr int MOST = 999;
  const std::filesystem::path p = pathOf(path);
  for (int n = 1; n <= MOST; ++n) {
    std::filesystem::path name = p;
    // The number goes before the last extension only: "a.tar.gz" becomes "a.tar-1.gz".
    name.replace_filename(pathOf(nameOf(p.stem()) + "-" + std::to_string(n) + nameOf(p.extension())));
    error = publish(nameOf(name), IfExists::keep);
    if (error.empty()) return nameOf(name);
    // Only a taken name leads to the next number; another error is returned in `error` at once.
    if (error != FILE_EXISTS) return "";
  }
  error = "no free name beside " + host::quoted(dir_->shown(path));
  return "";
}

void TemporaryFile::discard() {
  close();
  // Another file may have taken the name since; that one is not removed.
  if (nameHoldsIt()) os::removeIn(*dir_, path_);
  path_.clear();
}

std::string writeWholeFile(const std::string& path, std::span<const uint8_t> bytes, IfExists ifExists,
                           const Directory& dir) {
  TemporaryFile file;
  // Relies on create() leaving errno set, as its own message would name the temporary file.
  if (!file.create(path, dir).empty())
    return "cannot write " + host::quoted(dir.shown(path)) + ": " + std::strerror(errno);
  const bool written = writeAll(file.fd(), bytes);
  const int writeErrno = errno;
  // Closing can report a write error that came late, so it counts as a failed write and must come
  // before publish().
  const bool closed = file.close();
  if (!written || !closed) {
    // The first failure is the one reported; close() may have changed errno after a failed write.
    const int e = !written ? writeErrno : errno;
    file.discard();
    return "cannot write " + host::quoted(dir.shown(path)) + ": " + std::strerror(e);
  }
  std::string e = file.publish(path, ifExists);
  // FILE_EXISTS comes back unchanged, so callers can compare with it, and the temporary file is
  // not left behind.
  if (!e.empty()) file.discard();
  return e;
}

}  // namespace host
