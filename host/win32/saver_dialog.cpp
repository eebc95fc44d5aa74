/*
 * Shows a modal-style settings window built from plain controls and runs its own message loop
 * until the user is done. runSaverSettingsDialog creates the window and its controls, has layOut
 * size them for the DPI, fills them from the stored settings and then pumps messages. The window
 * procedure reaches the Dialog on that function's stack through the window's user data; OK stores
 * the settings, and OK, Cancel or closing sets the flag that ends the loop. A change of DPI runs
 * layOut again.
 */
#include "host/win32/saver_dialog.h"

#include <array>
#include <string>

#include "host/win32/saver_settings.h"

namespace host {
namespace {

struct ScalingWords {
  Scaling scaling;
  const wchar_t* words;
};
// The scalings in the words of the dialog, in the list's order.
constexpr std::array SCALINGS = {ScalingWords{Scaling::sharp, L"Sharp (default)"},
                                 ScalingWords{Scaling::integer, L"Whole pixels"},
                                 ScalingWords{Scaling::nearest, L"Nearest pixel"}};

// OK and CANCEL must keep the system's ids: IsDialogMessageW turns Enter and Esc into commands
// with IDOK and IDCANCEL.
enum Control { SCALING_LABEL = 100, SCALING, SCANLINES, OK = IDOK, CANCEL = IDCANCEL };

// Where each control goes, in dialog units (a quarter of the font's mean
// character width across, an eighth of its height down), as Windows lays
// out its own dialogs.
struct Place {
  int id, x, y, width, height;
};
// The combo box's height of 60 includes its dropped-down list, which is why it reaches past the
// controls below it.
constexpr std::array PLACES = {Place{SCALING_LABEL, 7, 9, 45, 8}, Place{SCALING, 55, 7, 110, 60},
                               Place{SCANLINES, 7, 26, 158, 10}, Place{OK, 61, 44, 50, 14},
                               Place{CANCEL, 115, 44, 50, 14}};
// The far edges of Cancel plus a margin of 7: 115 + 50 + 7 = 172 across, 44 + 14 + 7 = 65 down.
constexpr int CLIENT_WIDTH = 172, CLIENT_HEIGHT = 65;

// Looks the function up at run time, so the program still starts on a Windows without it; null
// then, and each caller has a fallback. The DLL must already be loaded, as GetModuleHandleW does
// not load it.
template <class F>
F systemFunction(const wchar_t* dll, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(dll), name)));
}

// The window's own DPI where Windows can tell it, else the screen's, else the default of 96.
UINT dpiOf(HWND window) {
  if (const auto get = systemFunction<UINT(WINAPI*)(HWND)>(L"user32.dll", "GetDpiForWindow"))
    if (const UINT dpi = get(window); dpi != 0) return dpi;
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? UINT(dpi) : USER_DEFAULT_SCREEN_DPI;
}

// The system's message font (what message boxes use) at `dpi`.
HFONT messageFont(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  using ForDpi = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
  const auto forDpi = systemFunction<ForDpi>(L"user32.dll", "SystemParametersInfoForDpi");
  const bool got = forDpi != nullptr ? forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi) != 0
                                     : SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) != 0;
  // The caller deletes whichever font it gets; for a stock font, DeleteObject does no harm.
  if (!got) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

// Lives on the stack of runSaverSettingsDialog and owns the font and icons, which the controls and
// the window go on using until they are destroyed or given new ones.
struct Dialog {
  HWND window = nullptr;
  HFONT font = nullptr;
  HICON icons[2] = {};
  bool done = false;
  int code = 0;
};

// The program's icon at the sizes the system shows at `dpi`, as the
// window's big and small icons.
void setIcons(Dialog& d, UINT dpi) {
  using MetricsForDpi = int(WINAPI*)(int, UINT);
  const auto metric = systemFunction<MetricsForDpi>(L"user32.dll", "GetSystemMetricsForDpi");
  const int sizes[2] = {metric ? metric(SM_CXICON, dpi) : GetSystemMetrics(SM_CXICON),
                        metric ? metric(SM_CXSMICON, dpi) : GetSystemMetrics(SM_CXSMICON)};
  for (int i = 0; i < 2; ++i) {
    const auto icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, sizes[i], sizes[i], LR_DEFAULTCOLOR));
    // When loading fails, the window keeps the icon it had.
    if (icon == nullptr) continue;
    SendMessageW(d.window, WM_SETICON, i == 0 ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    // The old icon goes only after the window has been given the new one, so it never holds a
    // destroyed handle.
    if (d.icons[i] != nullptr) DestroyIcon(d.icons[i]);
    d.icons[i] = icon;
  }
}

// The font, the icons, and every control in its place, for `dpi`.
void layOut(Dialog& d, UINT dpi) {
  const HFONT font = messageFont(dpi);
  const HDC dc = GetDC(d.window);
  const HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SIZE letters{};
  // The mean width of a character, as Windows measures a dialog font.
  GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  SelectObject(dc, old);
  ReleaseDC(d.window, dc);
  // Half the width of a letter pair, rounded: 52 letters 338 pixels wide give (13 + 1) / 2 = 7.
  // With that, a width of 50 units becomes 50 * 7 / 4, rounded to 88 pixels.
  const int across = (letters.cx / 26 + 1) / 2, down = tm.tmHeight;
  const auto x = [&](int units) { return MulDiv(units, across, 4); };
  const auto y = [&](int units) { return MulDiv(units, down, 8); };
  for (const Place& p : PLACES) {
    const HWND child = GetDlgItem(d.window, p.id);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    MoveWindow(child, x(p.x), y(p.y), x(p.width), y(p.height), TRUE);
  }
  // Every control has the new font by now, so the old one can be deleted.
  if (d.font != nullptr) DeleteObject(d.font);
  d.font = font;
  // The units describe the client area; the frame and caption are added around it, which makes
  // left and top negative, hence the differences below.
  RECT r{0, 0, x(CLIENT_WIDTH), y(CLIENT_HEIGHT)};
  const auto adjust =
      systemFunction<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>(L"user32.dll", "AdjustWindowRectExForDpi");
  const DWORD style = DWORD(GetWindowLongW(d.window, GWL_STYLE)),
              exStyle = DWORD(GetWindowLongW(d.window, GWL_EXSTYLE));
  if (adjust != nullptr)
    adjust(&r, style, FALSE, exStyle, dpi);
  else
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
  SetWindowPos(d.window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  setIcons(d, dpi);
}

void store(Dialog& d) {
  // Starts from what is stored, so that the scaling stays as it was if the list has no selection
  // (CB_GETCURSEL is then negative).
  SaverSettings s = loadSaverSettings();
  const LRESULT chosen = SendDlgItemMessageW(d.window, SCALING, CB_GETCURSEL, 0, 0);
  if (chosen >= 0 && size_t(chosen) < SCALINGS.size()) s.scaling = SCALINGS[size_t(chosen)].scaling;
  s.scanlines = SendDlgItemMessageW(d.window, SCANLINES, BM_GETCHECK, 0, 0) == BST_CHECKED;
  d.code = storeSaverSettings(s) ? 0 : 1;
}

LRESULT CALLBACK dialogProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  // Null for the messages that arrive before WM_CREATE has stored the pointer, so each case that
  // uses it checks first.
  auto* d = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE:
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
      return 0;
    case WM_COMMAND:
      if (d == nullptr) break;
      if (LOWORD(w) == OK) store(*d);
      if (LOWORD(w) == OK || LOWORD(w) == CANCEL) d->done = true;
      return 0;
    case WM_DPICHANGED:
      if (d == nullptr) break;
      layOut(*d, HIWORD(w));
      // Only the suggested position is taken; layOut has already set the size.
      if (const auto* r = reinterpret_cast<const RECT*>(l))
        SetWindowPos(window, nullptr, r->left, r->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      return 0;
    case WM_CLOSE:
      // Does not pass the message on, since DefWindowProcW would destroy the window while the loop
      // still needs it.
      if (d != nullptr) d->done = true;
      return 0;
    default: break;
  }
  return DefWindowProcW(window, message, w, l);
}

}  // namespace

int runSaverSettingsDialog(HWND owner) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = dialogProcedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.lpszClassName = L"fishtank settings";
  RegisterClassExW(&wc);
  Dialog d;
  // WM_CREATE runs inside this call and receives &d, before d.window is assigned. The size is
  // provisional until layOut.
  d.window = CreateWindowExW(WS_EX_DLGMODALFRAME, wc.lpszClassName, L"fishtank screensaver", WS_CAPTION | WS_SYSMENU,
                             CW_USEDEFAULT, CW_USEDEFAULT, 320, 160, owner, nullptr, instance, &d);
  if (d.window == nullptr) return 1;
  const auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, d.window,
                    reinterpret_cast<HMENU>(INT_PTR(id)), instance, nullptr);
  };
  child(L"STATIC", L"Scaling:", 0, SCALING_LABEL);
  child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, SCALING);
  child(L"BUTTON", L"Scan lines, as on a VGA monitor", BS_AUTOCHECKBOX | WS_TABSTOP, SCANLINES);
  child(L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, OK);
  child(L"BUTTON", L"Cancel", WS_TABSTOP, CANCEL);
  // Needs the controls to exist already: they were created with no size, and this places them.
  layOut(d, dpiOf(d.window));
  const SaverSettings now = loadSaverSettings();
  // Added in the order of SCALINGS to an unsorted list, so store can use the selected index
  // directly.
  for (size_t i = 0; i < SCALINGS.size(); ++i) {
    SendDlgItemMessageW(d.window, SCALING, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SCALINGS[i].words));
    if (SCALINGS[i].scaling == now.scaling) SendDlgItemMessageW(d.window, SCALING, CB_SETCURSEL, i, 0);
  }
  SendDlgItemMessageW(d.window, SCANLINES, BM_SETCHECK, now.scanlines ? BST_CHECKED : BST_UNCHECKED, 0);
  ShowWindow(d.window, SW_SHOW);
  SetFocus(GetDlgItem(d.window, SCALING));
  MSG m;
  // GetMessageW gives 0 for WM_QUIT and -1 on an error; both end the loop without storing
  // anything.
  while (!d.done && GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(d.window, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // The window goes first, as it and its controls still use the font and icons.
  DestroyWindow(d.window);
  if (d.font != nullptr) DeleteObject(d.font);
  for (HICON icon : d.icons)
    if (icon != nullptr) DestroyIcon(icon);
  return d.code;
}

}  // namespace host
