// Windows: a child is started by CreateProcessW without a console window,
// given inheritable copies of its three standard handles and nothing else;
// a group of its own is a job object that ends what is in it once the last
// handle to it is closed, which the system does as this process ends,
// however it ends. Descriptors are the C runtime's, over the system's
// handles. The pipe to a child's input is a named pipe whose own end writes
// overlapped, so that a write can give up after a while.
#include "host/files/subprocess.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <system_error>

#include "host/process/file_names.h"
#include "host/process/windows_command_line.h"

namespace host {
namespace {

// What the overlapped writes give the child at most at once: a child that
// takes less than this in the stall limit counts as taking nothing.
constexpr DWORD WRITE_BYTES = 64 * 1024;
constexpr DWORD PIPE_BYTES = 1 << 20;

HANDLE handleOf(int64_t value) { return reinterpret_cast<HANDLE>(intptr_t(value)); }
HANDLE handleOfFd(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

std::wstring wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring text(size_t(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), n);
  return text;
}

int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH: return ENOEXEC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EINVAL;
  }
}

// An inheritable copy of the handle that the child's stream `i` is to be,
// or nullptr for none.
HANDLE inheritable(const Stream& s, int i) {
  HANDLE source = nullptr;
  if (s.fd >= 0) {
    source = handleOfFd(s.fd);
  } else if (!s.file.empty()) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    const HANDLE h = CreateFileW(s.file.c_str(), i == 0 ? GENERIC_READ : GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &attributes,
                                 i == 0 ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
  } else {
    source = GetStdHandle(i == 0 ? STD_INPUT_HANDLE : i == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  }
  HANDLE copy = nullptr;
  if (source == nullptr || source == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

std::wstring_view nameOfEntry(std::wstring_view entry) {
  // "=C:=C:\dir": the names of the drives' current directories begin with '='.
  return entry.substr(0, entry.find(L'=', 1));
}

// This process's environment with `changes` applied, as a block of
// CreateProcessW's; names are told apart without regard to case.
std::wstring environmentWith(const std::vector<std::string>& changes) {
  std::vector<std::wstring> wanted;
  for (const std::string& c : changes) wanted.push_back(wide(c));
  const auto changed = [&](std::wstring_view entry) {
    const std::wstring name(nameOfEntry(entry));
    return std::any_of(wanted.begin(), wanted.end(), [&](const std::wstring& w) {
      return _wcsicmp(std::wstring(nameOfEntry(w)).c_str(), name.c_str()) == 0;
    });
  };
  std::wstring block;
  wchar_t* all = GetEnvironmentStringsW();
  for (const wchar_t* e = all; e != nullptr && *e != 0; e += std::wcslen(e) + 1)
    if (!changed(e)) block.append(e).push_back(L'\0');
  if (all != nullptr) FreeEnvironmentStringsW(all);
  for (const std::wstring& w : wanted)
    if (w.back() != L'=') block.append(w).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

// The child's ending once it has ended.
Ending endingOf(HANDLE process) {
  DWORD code = 0;
  if (!GetExitCodeProcess(process, &code)) return {false, -1, ECHILD};
  return {true, int(code)};
}

}  // namespace

std::string Ending::describe() const {
  if (waitError != 0) return std::string("lost: ") + std::strerror(waitError);
  // The system's own status codes (0xC0000005, an access violation) are
  // read in hexadecimal.
  if (code < 0) {
    char text[32];
    std::snprintf(text, sizeof text, "exit code 0x%08X", unsigned(code));
    return text;
  }
  return "exit code " + std::to_string(code);
}

Subprocess::Subprocess(const Command& command) {
  if (command.argv.empty()) {
    startError_ = EINVAL;
    return;
  }
  std::filesystem::path program = pathOf(command.argv[0]);
  if (!program.has_parent_path()) program = findOnPath(command.argv[0]);
  if (program.empty()) {
    startError_ = ENOENT;
    return;
  }
  std::wstring line = wide(windowsCommandLine(command.argv));

  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  HANDLE streams[3];
  std::vector<HANDLE> inherited;
  for (int i = 0; i < 3; ++i) {
    streams[i] = inheritable(command.streams[size_t(i)], i);
    if (streams[i] != nullptr) inherited.push_back(streams[i]);
  }
  info.StartupInfo.hStdInput = streams[0];
  info.StartupInfo.hStdOutput = streams[1];
  info.StartupInfo.hStdError = streams[2];
  // Only these handles go to the child, whatever else is inheritable.
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> list(size);
  info.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  const bool listed = InitializeProcThreadAttributeList(info.lpAttributeList, 1, 0, &size);
  if (listed && !inherited.empty())
    UpdateProcThreadAttribute(info.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                              inherited.size() * sizeof(HANDLE), nullptr, nullptr);
  std::wstring environment = command.environment.empty() ? L"" : environmentWith(command.environment);
  const std::wstring directory = command.directory.wstring();
  // Suspended until it is in its job, so that nothing it starts escapes it.
  const DWORD flags =
      CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
  PROCESS_INFORMATION started{};
  const BOOL ok = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, !inherited.empty(), flags,
                                 environment.empty() ? nullptr : environment.data(),
                                 directory.empty() ? nullptr : directory.c_str(), &info.StartupInfo, &started);
  const DWORD error = GetLastError();
  if (listed) DeleteProcThreadAttributeList(info.lpAttributeList);
  for (HANDLE h : inherited) CloseHandle(h);
  if (!ok) {
    startError_ = errnoOf(error);
    return;
  }
  if (command.ownGroup) {
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job == nullptr || !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
        !AssignProcessToJobObject(job, started.hProcess)) {
      // A child that cannot be held in a group is not let run.
      startError_ = errnoOf(GetLastError());
      TerminateProcess(started.hProcess, 1);
      WaitForSingleObject(started.hProcess, INFINITE);
      CloseHandle(started.hThread);
      CloseHandle(started.hProcess);
      if (job != nullptr) CloseHandle(job);
      return;
    }
    job_ = int64_t(reinterpret_cast<intptr_t>(job));
  }
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  pid_ = int64_t(reinterpret_cast<intptr_t>(started.hProcess));
  ownGroup_ = command.ownGroup;
}

Subprocess::~Subprocess() { kill(); }

Subprocess::Subprocess(Subprocess&& other) noexcept
    : pid_(other.pid_), job_(other.job_), ownGroup_(other.ownGroup_), startError_(other.startError_) {
  other.pid_ = -1;
  other.job_ = 0;
}

Subprocess& Subprocess::operator=(Subprocess&& other) noexcept {
  if (this != &other) {
    kill();
    pid_ = other.pid_;
    job_ = other.job_;
    ownGroup_ = other.ownGroup_;
    startError_ = other.startError_;
    other.pid_ = -1;
    other.job_ = 0;
  }
  return *this;
}

void Subprocess::kill() {
  if (pid_ <= 0) return;
  end();
  wait();
}

void Subprocess::signal(int) const { end(); }

void Subprocess::askToEnd() const { end(); }

void Subprocess::end() const {
  if (pid_ <= 0) return;
  if (job_ != 0)
    TerminateJobObject(handleOf(job_), 1);
  else
    TerminateProcess(handleOf(pid_), 1);
}

void Subprocess::reaped() {
  if (job_ != 0) {
    TerminateJobObject(handleOf(job_), 1);
    CloseHandle(handleOf(job_));
    job_ = 0;
  }
  CloseHandle(handleOf(pid_));
  pid_ = -1;
}

Ending Subprocess::wait() {
  for (;;)
    if (std::optional<Ending> ending = waitFor(std::chrono::hours(1))) return *ending;
}

std::optional<Ending> Subprocess::waitFor(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return Ending{false, -1, ECHILD};
  const DWORD waited = WaitForSingleObject(handleOf(pid_), DWORD(std::clamp<int64_t>(limit.count(), 0, 0x7fffffff)));
  if (waited == WAIT_TIMEOUT) return std::nullopt;
  const Ending ending = waited == WAIT_OBJECT_0 ? endingOf(handleOf(pid_)) : Ending{false, -1, ECHILD};
  reaped();
  return ending;
}

std::optional<Ending> Subprocess::poll() { return waitFor(std::chrono::milliseconds(0)); }

ChildInput::~ChildInput() {
  started();
  close();
}

std::string ChildInput::open() {
  static std::atomic<unsigned> serial{0};
  wchar_t name[96];
  std::swprintf(name, 96, L"\\\\.\\pipe\\fishtank-%lu-%u", GetCurrentProcessId(), serial++);
  // The first instance of the name, or none: nobody else's pipe is written to.
  const HANDLE own =
      CreateNamedPipeW(name, PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                       PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, PIPE_BYTES, PIPE_BYTES, 0, nullptr);
  if (own == INVALID_HANDLE_VALUE) return "cannot make a pipe: " + std::system_category().message(int(GetLastError()));
  const HANDLE child = CreateFileW(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (child == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    CloseHandle(own);
    return "cannot make a pipe: " + std::system_category().message(int(e));
  }
  ownEnd_ = _open_osfhandle(reinterpret_cast<intptr_t>(own), _O_WRONLY | _O_BINARY);
  childEnd_ = _open_osfhandle(reinterpret_cast<intptr_t>(child), _O_RDONLY | _O_BINARY);
  return "";
}

void ChildInput::started() {
  if (childEnd_ >= 0) _close(childEnd_);
  childEnd_ = -1;
}

ChildInput::Sent ChildInput::write(std::span<const uint8_t> bytes, std::chrono::milliseconds stall) {
  const HANDLE own = handleOfFd(ownEnd_);
  OVERLAPPED o{};
  o.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (o.hEvent == nullptr) return Sent::gone;
  Sent sent = Sent::all;
  while (!bytes.empty()) {
    ResetEvent(o.hEvent);
    DWORD n = 0;
    if (!WriteFile(own, bytes.data(), std::min<DWORD>(DWORD(std::min<size_t>(bytes.size(), WRITE_BYTES)), WRITE_BYTES),
                   &n, &o)) {
      if (GetLastError() != ERROR_IO_PENDING) {
        sent = Sent::gone;  // the child's end is closed
        break;
      }
      if (WaitForSingleObject(o.hEvent, DWORD(std::clamp<int64_t>(stall.count(), 0, 0x7fffffff))) != WAIT_OBJECT_0) {
        CancelIoEx(own, &o);
        if (!GetOverlappedResult(own, &o, &n, TRUE)) {
          sent = GetLastError() == ERROR_OPERATION_ABORTED ? Sent::stalled : Sent::gone;
          break;
        }
      } else if (!GetOverlappedResult(own, &o, &n, FALSE)) {
        sent = Sent::gone;
        break;
      }
    }
    bytes = bytes.subspan(std::min<size_t>(n, bytes.size()));
  }
  CloseHandle(o.hEvent);
  return sent;
}

void ChildInput::close() {
  if (ownEnd_ >= 0) _close(ownEnd_);
  ownEnd_ = -1;
}

// The C runtime's descriptor 1 has no name a child could open it by.
std::string standardOutputByName() { return ""; }

uint64_t sizeOfOpenFile(int fd) {
  LARGE_INTEGER size{};
  return fd >= 0 && GetFileSizeEx(handleOfFd(fd), &size) ? uint64_t(size.QuadPart) : 0;
}

std::filesystem::path findOnPath(std::string_view name) {
  std::filesystem::path file = pathOf(std::string(name));
  file += ".exe";
  std::error_code e;
  std::vector<wchar_t> self(MAX_PATH);
  for (DWORD n; (n = GetModuleFileNameW(nullptr, self.data(), DWORD(self.size()))) == self.size();)
    self.resize(self.size() * 2);
  const std::filesystem::path beside = std::filesystem::path(self.data()).parent_path() / file;
  if (std::filesystem::is_regular_file(beside, e)) return beside;
  const wchar_t* path = _wgetenv(L"PATH");
  if (path == nullptr) return {};
  const std::wstring dirs = path;
  for (size_t start = 0; start <= dirs.size();) {
    const size_t end = std::min(dirs.find(L';', start), dirs.size());
    if (end > start) {
      const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / file;
      if (std::filesystem::is_regular_file(candidate, e)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

}  // namespace host
