// Windows: the directory is held by its name (Windows has no descriptors of
// directories to name files relative to), a file is told from another by
// its volume and number, and MoveFileEx renames without replacing unless
// asked to. Names go to the system wide, from UTF-8.
#include "host/files/whole_file_os.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h.
#include <bcrypt.h>

#include <cerrno>

#include "host/process/file_names.h"

namespace host::os {
namespace {

FileIdentity identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return {};
  return {info.dwVolumeSerialNumber, uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow, true};
}

}  // namespace

bool randomBytes(std::span<unsigned char> bytes) {
  return BCryptGenRandom(nullptr, bytes.data(), ULONG(bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

uint64_t processId() { return uint64_t(GetCurrentProcessId()); }

int holdDirectory(const std::string& path, int& error) {
  const DWORD attributes = GetFileAttributesW(pathOf(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = ENOENT;
    return -1;
  }
  return AT_FDCWD;
}

void releaseDirectory(int) {}

// A file is made hidden, as its name beginning with a dot makes it on other
// systems: one that a killed run leaves behind stays out of sight in
// Explorer and `dir`. It is shown again as it takes its final name.
int createNewFile(const Directory& dir, const std::string& name) {
  const std::wstring path = pathOf(dir.shown(name)).wstring();
  const int fd = _wopen(path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  const DWORD attributes = fd >= 0 ? GetFileAttributesW(path.c_str()) : INVALID_FILE_ATTRIBUTES;
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
  return fd;
}

int closeFile(int fd) { return _close(fd); }

FileIdentity identityOf(int fd) { return identityOf(reinterpret_cast<HANDLE>(_get_osfhandle(fd))); }

FileIdentity identityAt(const Directory& dir, const std::string& name) {
  const HANDLE h =
      CreateFileW(pathOf(dir.shown(name)).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  const FileIdentity identity = identityOf(h);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return identity;
}

// A name in a directory holds a file, a directory or a link there.
std::string unreplaceableKind(const Directory&, const std::string&) { return ""; }

int renameIn(const Directory& dir, const std::string& from, const std::string& to, bool replace) {
  const std::wstring source = pathOf(dir.shown(from)).wstring();
  const DWORD attributes = GetFileAttributesW(source.c_str());
  const bool hidden = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  const DWORD shown = attributes & ~DWORD(FILE_ATTRIBUTE_HIDDEN);
  if (hidden) SetFileAttributesW(source.c_str(), shown != 0 ? shown : FILE_ATTRIBUTE_NORMAL);
  if (MoveFileExW(source.c_str(), pathOf(dir.shown(to)).c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) return 0;
  const DWORD e = GetLastError();
  if (hidden) SetFileAttributesW(source.c_str(), attributes);
  errno = e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS ? EEXIST : EACCES;
  return -1;
}

void removeIn(const Directory& dir, const std::string& name) { DeleteFileW(pathOf(dir.shown(name)).c_str()); }

}  // namespace host::os
