// The POSIX side of whole files: a directory held by a descriptor, files
// made and named relative to it.
#include "host/files/whole_file_os.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host::os {

// getentropy() gives at most 256 bytes a call and fails for more.
bool randomBytes(std::span<unsigned char> bytes) { return getentropy(bytes.data(), bytes.size()) == 0; }

uint64_t processId() { return uint64_t(getpid()); }

int holdDirectory(const std::string& path, int& error) {
  // O_PATH needs no read permission on the directory; the descriptor serves to resolve names, not
  // to list entries.
  const int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) error = errno;
  return fd;
}

void releaseDirectory(int fd) {
  // Negative values are -1 and AT_FDCWD, neither of them an open descriptor.
  if (fd >= 0) ::close(fd);
}

int createNewFile(const Directory& dir, const std::string& name) {
  // The umask takes its bits from 0666, as for ordinary new files: 022 gives 0644.
  return openat(dir.fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

int closeFile(int fd) { return ::close(fd); }

FileIdentity identityOf(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return {};
  return {uint64_t(st.st_dev), uint64_t(st.st_ino), true};
}

FileIdentity identityAt(const Directory& dir, const std::string& name) {
  struct stat st {};
  // A link put under the name is identified as itself, so it does not pass for the file it leads
  // to.
  if (fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  return {uint64_t(st.st_dev), uint64_t(st.st_ino), true};
}

std::string unreplaceableKind(const Directory& dir, const std::string& name) {
  struct stat st {};
  // A failed look counts as nothing there; the rename that follows reports its own error.
  if (fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return "";
  // A link is acceptable because rename replaces the link itself, not its target.
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return "";
  if (S_ISFIFO(st.st_mode)) return "a named pipe";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISDIR(st.st_mode)) return "a directory";
  return "not a regular file";
}

namespace {

// Renames without replacing: atomically where the file system can, else by
// a hard link (which never replaces), else by looking first.
int renameWithoutReplacing(int dir, const char* from, const char* to) {
  if (renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
  // EINVAL means that the file system lacks the flag, ENOSYS that the kernel lacks the call.
  // Anything else, EEXIST included, is the answer.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // linkat() fails with EEXIST if `to` is taken. Once it succeeds the file has both names, and
  // dropping the old one completes the move.
  if (linkat(dir, from, dir, to, 0) == 0) {
    unlinkat(dir, from, 0);
    return 0;
  }
  // These errors mean no hard links here; others go back to the caller with errno intact.
  if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS) return -1;
  struct stat st {};
  if (fstatat(dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    // Set by hand so that publish() sees the same errno from all three ways.
    errno = EEXIST;
    return -1;
  }
  return renameat(dir, from, dir, to);
}

}  // namespace

int renameIn(const Directory& dir, const std::string& from, const std::string& to, bool replace) {
  return replace ? renameat(dir.fd(), from.c_str(), dir.fd(), to.c_str())
                 : renameWithoutReplacing(dir.fd(), from.c_str(), to.c_str());
}

// A failure is not reported; the file then keeps its name.
void removeIn(const Directory& dir, const std::string& name) { unlinkat(dir.fd(), name.c_str(), 0); }

}  // namespace host::os
