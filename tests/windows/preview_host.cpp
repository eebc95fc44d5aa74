// Stands in for Screen Saver Settings in the Windows tests: owns a preview
// window, starts "SAVER /p HWND" in it, and reports on standard output
// the saver's window in it before and after the preview is resized, and
// how the saver ended once the preview went:
//   preview 300x150 saver 300x150 shown
//   preview 150x300 saver 150x300 shown
//   ended 0
//   preview_host SAVER
// and, for a test of what the saver refuses, the desktop's handle:
//   preview_host --desktop
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

HWND g_child = nullptr;

BOOL CALLBACK firstChild(HWND child, LPARAM) {
  g_child = child;
  return FALSE;
}

void pumpFor(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  while (GetTickCount() < end) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(10);
  }
}

// The preview's size and the saver's window in it, once it is shown.
void reportSizes(HWND preview) {
  RECT r{}, c{};
  GetClientRect(preview, &r);
  GetClientRect(g_child, &c);
  std::printf("preview %ldx%ld saver %ldx%ld%s\n", r.right, r.bottom, c.right, c.bottom,
              IsWindowVisible(g_child) ? " shown" : "");
  std::fflush(stdout);
}

void resizeClient(HWND window, int w, int h) {
  RECT r{0, 0, w, h};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--desktop") {
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(GetDesktopWindow())));
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: preview_host SAVER\n");
    return 2;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"preview host";
  RegisterClassW(&wc);
  HWND preview = CreateWindowW(wc.lpszClassName, L"preview host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0,
                               0, 100, 100, nullptr, nullptr, wc.hInstance, nullptr);
  resizeClient(preview, 300, 150);
  std::string command = std::string("\"") + argv[1] + "\" /p " + std::to_string(reinterpret_cast<uintptr_t>(preview));
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "preview_host: cannot start %s\n", argv[1]);
    return 1;
  }
  for (int i = 0; i < 300 && g_child == nullptr; ++i) {
    pumpFor(50);
    EnumChildWindows(preview, firstChild, 0);
  }
  if (g_child == nullptr) {
    std::printf("no preview\n");
    TerminateProcess(pi.hProcess, 1);
    return 1;
  }
  pumpFor(2000);
  reportSizes(preview);
  resizeClient(preview, 150, 300);
  pumpFor(1000);
  reportSizes(preview);
  DestroyWindow(preview);
  const bool ended = WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0;
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  if (ended) {
    std::printf("ended %lu\n", code);
  } else {
    std::printf("still running\n");
    TerminateProcess(pi.hProcess, 1);
  }
  return 0;
}
