#include "host/win32/win32_window.h"

#include <windows.h>
// After windows.h.
#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/live/live_machine.h"
#include "host/live/window_core.h"
#include "host/picture/software_presenter.h"
#include "host/picture/window_place.h"
#include "host/process/file_names.h"
#include "host/win32/saver_dialog.h"
#include "host/win32/saver_settings.h"
#include "host/win32/win32_keys.h"
#include "host/win32/win32_presenter.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const wchar_t* CLASS_NAME = L"fishtank";
constexpr const wchar_t* BLACK_CLASS_NAME = L"fishtank black";

// Where the show goes: a window of its own, the screensaver over the
// primary monitor, or the preview inside another program's window.
struct Target {
  SaverMode saver = SaverMode::none;
  HWND parent = nullptr;
};

// Black popups over every monitor but the primary one.
BOOL CALLBACK blackenMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM windows) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info) || (info.dwFlags & MONITORINFOF_PRIMARY) != 0) return TRUE;
  const RECT& r = info.rcMonitor;
  const HWND black =
      CreateWindowExW(WS_EX_TOPMOST, BLACK_CLASS_NAME, L"", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                      r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (black != nullptr) reinterpret_cast<std::vector<HWND>*>(windows)->push_back(black);
  return TRUE;
}

// Per-monitor DPI awareness where the system has it (Windows 10 1703 on):
// the window is sized in the monitor's pixels, never stretched by Windows.
void becomeDpiAware() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  const HMODULE user = GetModuleHandleW(L"user32.dll");
  const auto set =
      reinterpret_cast<SetContext>(reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")));
  if (set != nullptr) set(reinterpret_cast<HANDLE>(-4));  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
}

// A waitable timer of high resolution where the system has one (Windows 10
// 1803 on), else an ordinary one with the system's timer at 1 ms.
HANDLE makeTimer() {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 0x00000002 /* CREATE_WAITABLE_TIMER_HIGH_RESOLUTION */,
                                        TIMER_ALL_ACCESS);
  if (timer != nullptr) return timer;
  timeBeginPeriod(1);
  return CreateWaitableTimerW(nullptr, TRUE, nullptr);
}

class Win32Window : private WindowPlatform {
 public:
  Win32Window(const Options& options, Target target)
      : core_(options, target.saver, *this), target_(target), timer_(makeTimer()) {
    presenter_.setLook(core_.look());
  }

  ~Win32Window() {
    for (HWND black : blackWindows_) DestroyWindow(black);
    if (window_ != nullptr) DestroyWindow(window_);
    if (timer_ != nullptr) CloseHandle(timer_);
  }

  int run() {
    if (std::string e = open(); !e.empty()) {
      // A screensaver's errors are in its own words: it has no --headless.
      if (target_.saver == SaverMode::intoWindow) {
        std::fprintf(stderr, "fishtank: /p: %s\n", e.c_str());
      } else if (target_.saver == SaverMode::fullscreen) {
        std::fprintf(stderr, "fishtank: cannot open the screensaver's window: %s\n", e.c_str());
      } else {
        std::fprintf(stderr, "fishtank: cannot open a window: %s; use --headless to run without one\n", e.c_str());
      }
      return EXIT_NO_DISPLAY;
    }
    if (const int code = core_.startOutputs(); code != 0) return code;
    LiveMachine machine(options_, core_.outputs(), [this] { frameReady_ = true; });
    machine_ = &machine;
    core_.setMachine(&machine);
    machine.runHere([this](Clock::time_point until) { idle(until); });
    const int code = core_.finish(machine);
    core_.setMachine(nullptr);
    machine_ = nullptr;
    return code;
  }

 private:
  std::string open() {
    becomeDpiAware();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.lpszClassName = CLASS_NAME;
    RegisterClassExW(&wc);
    if (target_.saver == SaverMode::intoWindow) return openPreview(wc.hInstance);
    if (target_.saver == SaverMode::fullscreen) return openSaver(wc);
    window_ = CreateWindowExW(0, CLASS_NAME, L"fishtank", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, BASE_WIDTH,
                              BASE_HEIGHT, nullptr, nullptr, wc.hInstance, this);
    if (window_ == nullptr) return "CreateWindowEx failed (error " + std::to_string(GetLastError()) + ")";
    dib_.setWindow(window_);
    // The client area at 4:3, in the monitor's pixels: the largest whole
    // scale whose window fits the monitor's work area, as on Linux, or the
    // one asked for.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    const Decorations d{-frame.top, -frame.left, frame.bottom, frame.right};
    const Placement place =
        placeWindow({work.left, work.top, work.right - work.left, work.bottom - work.top}, d, options_.scale);
    if (!place.note.empty()) std::fprintf(stderr, "fishtank: %s\n", place.note.c_str());
    SetWindowPos(window_, nullptr, place.x - d.left, place.y - d.top, BASE_WIDTH * place.scale + d.left + d.right,
                 BASE_HEIGHT * place.scale + d.top + d.bottom, SWP_NOZORDER);
    if (options_.fullscreen) toggleFullscreen();
    return "";
  }

  // A child filling the preview window's client area.
  std::string openPreview(HINSTANCE instance) {
    const std::string handle = std::to_string(reinterpret_cast<uintptr_t>(target_.parent));
    if (!IsWindow(target_.parent)) return handle + " is no window to draw the preview in";
    // Drawn over the whole screen, where no input would end it.
    if (target_.parent == GetDesktopWindow() || target_.parent == GetShellWindow())
      return handle + " is the desktop, not a preview's window";
    RECT r{};
    GetClientRect(target_.parent, &r);
    parentSize_ = r;
    window_ = CreateWindowExW(0, CLASS_NAME, L"fishtank", WS_CHILD, 0, 0, r.right, r.bottom, target_.parent, nullptr,
                              instance, this);
    if (window_ == nullptr) return "CreateWindowEx failed (error " + std::to_string(GetLastError()) + ")";
    dib_.setWindow(window_);
    dib_.resize(r.right, r.bottom);
    return "";
  }

  // Over the primary monitor, topmost, without a pointer; the other
  // monitors black.
  std::string openSaver(WNDCLASSEXW wc) {
    wc.lpfnWndProc = DefWindowProcW;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.hIcon = nullptr;
    wc.lpszClassName = BLACK_CLASS_NAME;
    RegisterClassExW(&wc);
    EnumDisplayMonitors(nullptr, nullptr, blackenMonitor, reinterpret_cast<LPARAM>(&blackWindows_));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& m = monitor.rcMonitor;
    window_ = CreateWindowExW(WS_EX_TOPMOST, CLASS_NAME, L"fishtank", WS_POPUP, m.left, m.top, m.right - m.left,
                              m.bottom - m.top, nullptr, nullptr, wc.hInstance, this);
    if (window_ == nullptr) return "CreateWindowEx failed (error " + std::to_string(GetLastError()) + ")";
    dib_.setWindow(window_);
    dib_.resize(m.right - m.left, m.bottom - m.top);
    ShowCursor(FALSE);
    return "";
  }

  // The preview follows its window's size, and ends when it goes.
  void followPreview() {
    if (target_.saver != SaverMode::intoWindow) return;
    RECT r{};
    if (!IsWindow(target_.parent) || !GetClientRect(target_.parent, &r)) {
      machine_->stop(0);
      return;
    }
    if (r.right == parentSize_.right && r.bottom == parentSize_.bottom) return;
    parentSize_ = r;
    SetWindowPos(window_, nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && self->window_ == window) return self->handle(message, w, l);
    return DefWindowProcW(window, message, w, l);
  }

  LRESULT handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
      case WM_PAINT: dib_.paint(); return 0;
      case WM_ERASEBKGND: return 1;  // the bitmap covers the whole client area
      case WM_SIZE:
        dib_.resize(LOWORD(l), HIWORD(l));
        exposed_ = true;
        return 0;
      case WM_DPICHANGED: {
        const RECT* r = reinterpret_cast<const RECT*>(l);
        SetWindowPos(window_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_CLOSE:
        if (machine_ != nullptr) machine_->stop(0);
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYUP: key(w, l, message == WM_KEYDOWN || message == WM_SYSKEYDOWN); return 0;
      case WM_SYSCHAR: return 0;  // Alt+Enter is ours, and beeps nothing
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN: core_.clicked(); break;
      case WM_MOUSEMOVE: core_.pointerMoved(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))); break;
      default: break;
    }
    return DefWindowProcW(window_, message, w, l);
  }

  void key(WPARAM virtualKey, LPARAM data, bool down) {
    const std::optional<ScanCode> code = scanCodeOf(virtualKey, data);
    const bool repeat = down && (data >> 30 & 1) != 0;
    const KeyModifiers held{(GetKeyState(VK_MENU) & 0x8000) != 0, (GetKeyState(VK_SHIFT) & 0x8000) != 0,
                            (GetKeyState(VK_CONTROL) & 0x8000) != 0};
    if (code) core_.key(*code, down, repeat, held);
  }

  // --- what only this window does, for the core ---

  // Fullscreen on the window's monitor: a frameless window over all of it.
  void toggleFullscreen() override {
    const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
    if ((style & WS_OVERLAPPEDWINDOW) != 0) {
      MONITORINFO monitor{};
      monitor.cbSize = sizeof monitor;
      if (!GetWindowPlacement(window_, &placement_) ||
          !GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return;
      SetWindowLongPtrW(window_, GWL_STYLE, (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
      const RECT& m = monitor.rcMonitor;
      SetWindowPos(window_, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                   SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    } else {
      SetWindowLongPtrW(window_, GWL_STYLE, (style & ~WS_POPUP) | WS_OVERLAPPEDWINDOW);
      SetWindowPlacement(window_, &placement_);
      SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
  }

  // While the machine waits for its next frame: shows the frame just
  // scanned, handles the messages that came meanwhile, and sleeps on the
  // timer until the frame is due or a message comes.
  void idle(Clock::time_point until) {
    core_.update(Clock::now());
    if (frameReady_ || exposed_ || core_.wantsPicture()) show();
    for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) {
      if (m.message == WM_QUIT) machine_->stop(0);
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    followPreview();
    core_.noticeSignal();
    const auto wait = std::min(until - Clock::now(), Clock::duration(EVENT_WAIT));
    if (wait <= Clock::duration::zero()) return;
    LARGE_INTEGER due;
    due.QuadPart = -std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count() / 100;  // relative, 100 ns
    if (due.QuadPart == 0 || !SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) return;
    MsgWaitForMultipleObjectsEx(1, &timer_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }

  void show() {
    frameReady_ = false;
    const bool everything = exposed_ || presenter_.needsEverything();
    exposed_ = false;
    const bool updated = machine_->present(
        [this, everything](const FrameView& frame) {
          if (core_.picturesShown() == 0) ShowWindow(window_, SW_SHOW);
          presenter_.update(frame, everything);
          core_.takeIn(frame);
        },
        everything || core_.wantsPicture());
    if (updated) {
      presenter_.present();
      core_.pictureShown(Clock::now());
    }
    core_.saveScreenshot();
    core_.updateTitle(Clock::now());
  }

  // Only while the show plays in a window of its own: the screensaver never
  // asks, so that the display's power saving still comes.
  void keepDisplayOn(bool on) override {
    SetThreadExecutionState(on ? ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED : ES_CONTINUOUS);
  }
  void setTitle(const std::string& text) override {
    const std::wstring wide(text.begin(), text.end());  // the title is ASCII
    SetWindowTextW(window_, wide.c_str());
  }

  void drawNewLook(const Look& look) override {
    presenter_.setLook(look);
    exposed_ = true;
  }

  bool setText(std::span<const TextBlock> blocks) override { return presenter_.setText(blocks); }

  // The user's Pictures folder as Windows knows it, with fishtank\ in it,
  // made when missing; the current directory only when there is none.
  std::string screenshotDirectory() override {
    PWSTR wide = nullptr;
    std::filesystem::path dir;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &wide)))
      dir = std::filesystem::path(wide) / "fishtank";
    CoTaskMemFree(wide);
    std::error_code e;
    if (!dir.empty()) std::filesystem::create_directory(dir, e);
    return !dir.empty() && std::filesystem::is_directory(dir, e) ? nameOf(dir) : ".";
  }

  Rect windowArea() override {
    RECT r{};
    GetClientRect(window_, &r);
    return {0, 0, r.right, r.bottom};
  }

  // What every window does alike; set up before the machine starts.
  WindowCore core_;
  const Options& options_ = core_.options();
  Target target_;
  std::vector<HWND> blackWindows_;
  RECT parentSize_{};
  HANDLE timer_;
  HWND window_ = nullptr;
  SoftwarePresenter presenter_{std::make_unique<DibSink>()};
  DibSink& dib_ = static_cast<DibSink&>(presenter_.sink());
  LiveMachine* machine_ = nullptr;
  bool frameReady_ = false;
  bool exposed_ = true;
  WINDOWPLACEMENT placement_{sizeof(WINDOWPLACEMENT), 0, 0, {}, {}, {}};
};

}  // namespace

int runWin32Window(const Options& options) {
  Win32Window window(options, {});
  return window.run();
}

int runWin32Saver(const SaverArguments& saver) {
  switch (saver.run) {
    case SaverRun::settings:
      return runSaverSettingsDialog(reinterpret_cast<HWND>(static_cast<uintptr_t>(saver.window)));
    case SaverRun::none: std::fprintf(stderr, "fishtank: /p: needs the preview's window\n"); return EXIT_USAGE;
    case SaverRun::fullscreen:
    case SaverRun::preview: break;
  }
  // The show goes on until the user comes back.
  const SaverSettings settings = loadSaverSettings();
  Options options;
  options.scaling = settings.scaling;
  options.scanlines = settings.scanlines;
  const SaverMode mode = saver.run == SaverRun::preview ? SaverMode::intoWindow : SaverMode::fullscreen;
  Win32Window window(options, {mode, reinterpret_cast<HWND>(static_cast<uintptr_t>(saver.window))});
  return window.run();
}

}  // namespace host
