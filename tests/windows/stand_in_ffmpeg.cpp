// A stand-in for ffmpeg.exe in the tests of the Windows program: for a
// recording it checks that the frames come down standard input as BMP
// images and go out to standard output, takes all of them and writes them
// there as they came, so that what fishtank.exe sent can be compared byte
// for byte with what the Linux program sends. Asked to decode a frame of a
// file (the check that a video plays), it answers yes when the file has
// something in it. Its arguments but the program's name, one a line in
// UTF-8, are added to the file named by STAND_IN_ARGUMENTS, when set.
// STAND_IN_FAILS makes it take the frames and fail with a last word on
// standard error; STAND_IN_HANGS makes it start a program of its own that
// holds a named mutex, and then take nothing and never end.
//   stand_in_ffmpeg --holder    the program that holds the mutex
//   stand_in_ffmpeg --held      exit code 0 while the mutex is held
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8Of(const wchar_t* wide) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(size_t(std::max(bytes, 1) - 1), '\0');
  if (bytes > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
  return text;
}

bool has(const std::vector<std::string>& args, const std::vector<std::string>& run) {
  return std::search(args.begin(), args.end(), run.begin(), run.end()) != args.end();
}

constexpr const wchar_t* MUTEX = L"fishtank-stand-in-ffmpeg-holder";

// Starts this program again, as the mutex's holder.
void startHolder() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" --holder";
  STARTUPINFOW info{};
  info.cb = sizeof info;
  PROCESS_INFORMATION started{};
  if (CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &info, &started)) {
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
  // The mutex is there before the frames are left waiting.
  for (int i = 0; i < 1000; ++i) {
    if (const HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, MUTEX)) {
      CloseHandle(h);
      return;
    }
    Sleep(10);
  }
}

bool told(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value != nullptr && *value != 0;
}

int refuse(const char* why) {
  std::fprintf(stderr, "stand-in ffmpeg: %s\n", why);
  return 3;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> wideArgs(wide, wide + count);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(utf8Of(wide[i]));
  if (const wchar_t* to = _wgetenv(L"STAND_IN_ARGUMENTS")) {
    if (FILE* f = _wfopen(to, L"ab")) {
      for (size_t i = 1; i < args.size(); ++i) std::fprintf(f, "%s\n", args[i].c_str());
      std::fclose(f);
    }
  }
  if (args.size() == 2 && args[1] == "--holder") {
    CreateMutexW(nullptr, FALSE, MUTEX);
    Sleep(INFINITE);
  }
  if (args.size() == 2 && args[1] == "--held") {
    const HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, MUTEX);
    if (h != nullptr) CloseHandle(h);
    return h != nullptr ? 0 : 1;
  }
  if (!has(args, {"-hide_banner", "-loglevel"}) || !has(args, {"-nostdin"})) return refuse("not told to keep quiet");

  // The check that a video plays: "-i file:NAME ... -f null -".
  if (has(args, {"-f", "null", "-"})) {
    const auto input = std::find(args.begin(), args.end(), "-i");
    if (input == args.end() || input + 1 == args.end() || input[1].rfind("file:", 0) != 0) return refuse("no file");
    const size_t at = size_t(input + 1 - args.begin());
    FILE* f = _wfopen(wideArgs[at].c_str() + 5, L"rb");
    const bool something = f != nullptr && std::fgetc(f) != EOF;
    if (f != nullptr) std::fclose(f);
    return something ? 0 : 1;
  }

  if (!has(args, {"-loglevel", "error", "-nostdin", "-y"}) || !has(args, {"-f", "bmp_pipe"}) ||
      !has(args, {"-i", "pipe:0"}) || args.back() != "pipe:1")
    return refuse("not a recording from standard input to standard output");
  if (told(L"STAND_IN_HANGS")) {
    startHolder();
    Sleep(INFINITE);
  }
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  std::vector<char> buffer(1 << 16);
  std::string first;
  for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), stdin)) > 0;) {
    if (first.size() < 2) first.append(buffer.data(), std::min<size_t>(n, 2));
    if (std::fwrite(buffer.data(), 1, n, stdout) != n) return refuse("cannot write the output");
  }
  if (first.rfind("BM", 0) != 0) return refuse("the frames are not BMP images");
  if (told(L"STAND_IN_FAILS")) return refuse("told to fail");
  return std::fflush(stdout) == 0 ? 0 : refuse("cannot write the output");
}
