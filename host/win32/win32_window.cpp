#include "host/win32/win32_window.h"

#include <windows.h>
// After windows.h.
#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/files/screenshot.h"
#include "host/live/key_route.h"
#include "host/live/live_machine.h"
#include "host/live/window_controls.h"
#include "host/outputs/run_outputs.h"
#include "host/process/file_names.h"
#include "host/process/signals.h"
#include "host/win32/saver_settings.h"
#include "host/win32/win32_keys.h"
#include "host/win32/win32_presenter.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int BASE_WIDTH = 640, BASE_HEIGHT = 480;
// The window's thread wakes at least this often to notice signals.
constexpr auto EVENT_WAIT = std::chrono::milliseconds(20);
constexpr const wchar_t* CLASS_NAME = L"fishtank";
constexpr const wchar_t* BLACK_CLASS_NAME = L"fishtank black";
// How far the pointer moves before it ends the screensaver: a window that
// appears under the pointer is told where it is, which is no motion.
constexpr int SAVER_MOTION = 4;

// Where the show goes: a window of its own, the screensaver over the
// primary monitor, or the preview inside another program's window.
struct Target {
  SaverRun saver = SaverRun::none;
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

UINT dpiOf(HWND window) {
  using GetDpi = UINT(WINAPI*)(HWND);
  const auto get = reinterpret_cast<GetDpi>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  const UINT dpi = get != nullptr ? get(window) : 0;
  return dpi != 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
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

class Win32Window {
 public:
  Win32Window(const Options& options, Target target)
      : options_(options), target_(target), outputs_(options), timer_(makeTimer()) {
    presenter_.setLook(controls_.look());
  }

  ~Win32Window() {
    for (HWND black : blackWindows_) DestroyWindow(black);
    if (window_ != nullptr) DestroyWindow(window_);
    if (timer_ != nullptr) CloseHandle(timer_);
  }

  int run() {
    if (std::string e = open(); !e.empty()) {
      std::fprintf(stderr, "fishtank: cannot open a window: %s; use --headless to run without one\n", e.c_str());
      return EXIT_NO_DISPLAY;
    }
    if (std::string e = outputs_.start(); !e.empty()) {
      std::fprintf(stderr, "fishtank: %s\n", e.c_str());
      return EXIT_OUTPUT_FAILED;
    }
    LiveMachine machine(options_, outputs_, [this] { frameReady_ = true; });
    machine_ = &machine;
    machine.runHere([this](Clock::time_point until) { idle(until); });
    int code = machine.join();
    const std::string error = outputs_.finish();
    if (!error.empty()) {
      std::fprintf(stderr, "fishtank: %s\n", error.c_str());
      code = EXIT_OUTPUT_FAILED;
    }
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
    if (target_.saver == SaverRun::preview) return openPreview(wc.hInstance);
    if (target_.saver == SaverRun::fullscreen) return openSaver(wc);
    window_ = CreateWindowExW(0, CLASS_NAME, L"fishtank", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, BASE_WIDTH,
                              BASE_HEIGHT, nullptr, nullptr, wc.hInstance, this);
    if (window_ == nullptr) return "CreateWindowEx failed (error " + std::to_string(GetLastError()) + ")";
    // The client area at 4:3, in the monitor's pixels.
    const int scale = options_.scale.value_or(1);
    const UINT dpi = dpiOf(window_);
    RECT r{0, 0, MulDiv(BASE_WIDTH * scale, int(dpi), USER_DEFAULT_SCREEN_DPI),
           MulDiv(BASE_HEIGHT * scale, int(dpi), USER_DEFAULT_SCREEN_DPI)};
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    SetWindowPos(window_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    if (options_.fullscreen) toggleFullscreen();
    return "";
  }

  // A child filling the preview window's client area.
  std::string openPreview(HINSTANCE instance) {
    if (!IsWindow(target_.parent)) return "no such window for the preview";
    RECT r{};
    GetClientRect(target_.parent, &r);
    parentSize_ = r;
    window_ = CreateWindowExW(0, CLASS_NAME, L"fishtank", WS_CHILD, 0, 0, r.right, r.bottom, target_.parent, nullptr,
                              instance, this);
    if (window_ == nullptr) return "CreateWindowEx failed (error " + std::to_string(GetLastError()) + ")";
    presenter_.resize(r.right, r.bottom);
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
    presenter_.resize(m.right - m.left, m.bottom - m.top);
    ShowCursor(FALSE);
    return "";
  }

  // Whatever the user does ends the screensaver; the preview only ends
  // with its window.
  bool endsSaver(UINT message, LPARAM l) {
    if (target_.saver != SaverRun::fullscreen) return false;
    switch (message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN: return true;
      case WM_MOUSEMOVE: {
        const POINT p{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
        if (!pointer_) pointer_ = p;
        return std::abs(p.x - pointer_->x) + std::abs(p.y - pointer_->y) >= SAVER_MOTION;
      }
      default: return false;
    }
  }

  // The preview follows its window's size, and ends when it goes.
  void followPreview() {
    if (target_.saver != SaverRun::preview) return;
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
    if (target_.saver != SaverRun::none && machine_ != nullptr) {
      if (endsSaver(message, l)) machine_->stop(0);
      if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) return 0;
    }
    switch (message) {
      case WM_PAINT: presenter_.paint(window_); return 0;
      case WM_ERASEBKGND: return 1;  // the bitmap covers the whole client area
      case WM_SIZE:
        presenter_.resize(LOWORD(l), HIWORD(l));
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
      default: return DefWindowProcW(window_, message, w, l);
    }
  }

  void key(WPARAM virtualKey, LPARAM data, bool down) {
    if (machine_ == nullptr) return;
    const bool repeat = down && (data >> 30 & 1) != 0;
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0, shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const HostKey host = down ? hostKey(virtualKey, alt, shift, machine_->pausedAt().has_value()) : HostKey::none;
    const std::vector<uint8_t> codes = setOneCodes(data, !down);
    hostKeyPressed(keyRoute_.key(*machine_, uint32_t(virtualKey), down, repeat, host, codes));
  }

  void hostKeyPressed(HostKey key) {
    switch (controls_.pressed(key, *machine_, Clock::now())) {
      case WindowControls::WindowDoes::toggleFullscreen: toggleFullscreen(); break;
      case WindowControls::WindowDoes::takeScreenshot: screenshotWanted_ = true; break;  // with the next picture
      case WindowControls::WindowDoes::drawNewLook:
        presenter_.setLook(controls_.look());  // drawn again the new way, even while paused
        exposed_ = true;
        break;
      case WindowControls::WindowDoes::nothing: break;
    }
  }

  // The messages on the picture as they should look now; drawn again when
  // they change. Once the program has ended, the window says how to close it.
  void updateText() {
    if (machine_->programEnded() && target_.saver == SaverRun::none) controls_.programEnded(Clock::now());
    if (presenter_.setText(controls_.messages().blocks(Clock::now()))) textChanged_ = true;
  }

  // Fullscreen on the window's monitor: a frameless window over all of it.
  void toggleFullscreen() {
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
    updateText();
    if (frameReady_ || exposed_ || screenshotWanted_ || textChanged_) show();
    for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) {
      if (m.message == WM_QUIT) machine_->stop(0);
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    followPreview();
    if (const int s = stopSignal(); s != 0) machine_->stop(exitCodeForSignal(s));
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
    const bool text = textChanged_;
    textChanged_ = false;
    const uint64_t shownBefore = frames_;
    machine_->present(
        [this](const FrameView& frame) {
          if (frames_++ == 0) ShowWindow(window_, SW_SHOW);
          presenter_.update(frame, window_);
          if (!screenshotWanted_) return;
          shot_.assign(frame.rgb.begin(), frame.rgb.end());
          shotW_ = frame.width;
          shotH_ = frame.height;
        },
        everything || screenshotWanted_ || text);
    if (options_.fps && frames_ != shownBefore) {
      controls_.frameShown(Clock::now());
    }
    if (screenshotWanted_ && !shot_.empty()) {
      screenshotWanted_ = false;
      screenshot();
    }
    updateTitle();
  }

  // The user's Pictures folder as Windows knows it, with fishtank\ in it,
  // made when missing; the current directory only when there is none.
  static std::string picturesFolder() {
    PWSTR wide = nullptr;
    std::filesystem::path dir;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &wide)))
      dir = std::filesystem::path(wide) / "fishtank";
    CoTaskMemFree(wide);
    std::error_code e;
    if (!dir.empty()) std::filesystem::create_directory(dir, e);
    return !dir.empty() && std::filesystem::is_directory(dir, e) ? nameOf(dir) : ".";
  }

  // At 4:3 at the size the window shows it, and as the machine made it.
  void screenshot() {
    const RgbPicture picture{shotW_, shotH_, shot_};
    const Rect shown = presenter_.area();
    const ScreenshotResult r = shown.w > 0 && shown.h > 0 ? saveScreenshot(picture, picturesFolder(), shown.w, shown.h)
                                                          : saveScreenshot(picture, picturesFolder());
    shot_ = {};
    controls_.screenshotSaved(r, Clock::now());
  }

  // The title as it should read now; set only when it changes.
  void updateTitle() {
    controls_.pauseShown(machine_->pausedAt(), Clock::now());
    const std::string text = controls_.title(Clock::now());
    if (text == shownTitle_) return;
    shownTitle_ = text;
    const std::wstring wide(text.begin(), text.end());  // the title is ASCII
    SetWindowTextW(window_, wide.c_str());
  }

  const Options& options_;
  Target target_;
  RunOutputs outputs_;
  std::vector<HWND> blackWindows_;
  std::optional<POINT> pointer_;
  RECT parentSize_{};
  HANDLE timer_;
  HWND window_ = nullptr;
  Win32Presenter presenter_;
  LiveMachine* machine_ = nullptr;
  bool frameReady_ = false;
  bool exposed_ = true;
  bool screenshotWanted_ = false;
  uint64_t frames_ = 0;
  std::vector<uint32_t> shot_;
  int shotW_ = 0, shotH_ = 0;
  WINDOWPLACEMENT placement_{sizeof(WINDOWPLACEMENT), 0, 0, {}, {}, {}};
  // What the host keys do, the notes on the picture and in the title; the
  // title last set, and whether the presenter must draw the notes again.
  WindowControls controls_{Look{options_.scaling, options_.scanlines}};
  std::string shownTitle_;
  bool textChanged_ = false;
  KeyRoute keyRoute_;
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
  // The show goes on until the user comes back; should it end, so does the
  // screensaver.
  const SaverSettings settings = loadSaverSettings();
  Options options;
  options.scaling = settings.scaling;
  options.scanlines = settings.scanlines;
  options.exitAtEnd = 0;
  Win32Window window(options, {saver.run, reinterpret_cast<HWND>(static_cast<uintptr_t>(saver.window))});
  return window.run();
}

}  // namespace host
