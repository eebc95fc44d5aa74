/*
 * Keeps the screensaver's scaling and scan lines in the current user's registry and edits them in
 * a small window. runSaverSettingsDialog() builds the window, fills it from loadSaverSettings()
 * and runs a message loop until dialogProcedure() sets done, which for OK comes after storing the
 * choice. The two share a Dialog on the runner's stack, reached through the window's user data.
 */
#include "host/win32/saver_settings.h"

#include <array>
#include <string>

namespace host {
namespace {

constexpr const wchar_t* KEY = L"Software\\fishtank";
// The combo box is filled in this order and its selected index is looked up here, so the same
// array must serve both.
constexpr std::array SCALINGS = {Scaling::sharp, Scaling::integer, Scaling::nearest};

// Widens char by char without decoding, which suits plain ASCII names.
std::wstring wide(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

// The buttons use the system's ids because IsDialogMessageW turns Enter and Escape into commands
// with IDOK and IDCANCEL.
enum Control { SCALING = 100, SCANLINES, OK = IDOK, CANCEL = IDCANCEL };

// The code stays 0 when the user cancels or closes the window, and becomes 1 when OK could not
// store the settings.
struct Dialog {
  HWND window = nullptr, scaling = nullptr, scanlines = nullptr;
  bool done = false;
  int code = 0;
};

LRESULT CALLBACK dialogProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  // Null until WM_CREATE has stored the pointer; Windows sends some messages before that one.
  auto* d = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE:
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
      return 0;
    case WM_COMMAND:
      if (d == nullptr) break;
      if (LOWORD(w) == OK) {
        SaverSettings s;
        const LRESULT chosen = SendMessageW(d->scaling, CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL gives -1 when nothing is selected; the scaling then keeps its default.
        if (chosen >= 0 && size_t(chosen) < SCALINGS.size()) s.scaling = SCALINGS[size_t(chosen)];
        s.scanlines = SendMessageW(d->scanlines, BM_GETCHECK, 0, 0) == BST_CHECKED;
        d->code = storeSaverSettings(s) ? 0 : 1;
        d->done = true;
      } else if (LOWORD(w) == CANCEL) {
        d->done = true;
      }
      return 0;
    case WM_CLOSE:
      if (d != nullptr) d->done = true;
      // Returning here keeps DefWindowProcW from destroying the window, which the runner does
      // itself after its loop.
      return 0;
    default: break;
  }
  return DefWindowProcW(window, message, w, l);
}

}  // namespace

SaverSettings loadSaverSettings() {
  SaverSettings s;
  wchar_t text[32] = {};
  // The size is in bytes. Text too long for the buffer or of another type makes the call fail, and
  // the default stays.
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_CURRENT_USER, KEY, L"Scaling", RRF_RT_REG_SZ, nullptr, text, &size) == ERROR_SUCCESS) {
    // A stored name that matches none of these also leaves the default.
    for (Scaling scaling : SCALINGS)
      if (wide(scalingName(scaling)) == text) s.scaling = scaling;
  }
  DWORD on = 0;
  // Set again because the call above wrote the text's size into it.
  size = sizeof on;
  if (RegGetValueW(HKEY_CURRENT_USER, KEY, L"Scanlines", RRF_RT_REG_DWORD, nullptr, &on, &size) == ERROR_SUCCESS)
    s.scanlines = on != 0;
  return s;
}

bool storeSaverSettings(const SaverSettings& s) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const std::wstring scaling = wide(scalingName(s.scaling));
  const DWORD on = s.scanlines ? 1 : 0;
  // The string's size counts its terminating null: "sharp" takes (5 + 1) * 2 = 12 bytes. If the
  // first value fails, the second is not attempted.
  const bool ok =
      RegSetValueExW(key, L"Scaling", 0, REG_SZ, reinterpret_cast<const BYTE*>(scaling.c_str()),
                     DWORD((scaling.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS &&
      RegSetValueExW(key, L"Scanlines", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

int runSaverSettingsDialog(HWND owner) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = dialogProcedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // A window class takes a system colour as its index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"fishtank settings";
  RegisterClassExW(&wc);
  Dialog d;
  d.window = CreateWindowExW(WS_EX_DLGMODALFRAME, wc.lpszClassName, L"fishtank screensaver",
                             WS_CAPTION | WS_SYSMENU | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 300, 170, owner,
                             nullptr, instance, &d);
  if (d.window == nullptr) return 1;
  // For a child window the menu parameter carries the control's id, which comes back in
  // WM_COMMAND.
  const auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id) {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, d.window,
                           reinterpret_cast<HMENU>(INT_PTR(id)), instance, nullptr);
  };
  child(L"STATIC", L"Scaling:", 0, 12, 14, 70, 20, 0);
  d.scaling = child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_TABSTOP, 90, 10, 180, 120, SCALING);
  d.scanlines = child(L"BUTTON", L"Scan lines", BS_AUTOCHECKBOX | WS_TABSTOP, 12, 44, 200, 20, SCANLINES);
  child(L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 90, 80, 26, OK);
  child(L"BUTTON", L"Cancel", WS_TABSTOP, 190, 90, 80, 26, CANCEL);
  const SaverSettings now = loadSaverSettings();
  for (size_t i = 0; i < SCALINGS.size(); ++i) {
    const std::wstring name = wide(scalingName(SCALINGS[i]));
    SendMessageW(d.scaling, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // The combo box has no sorting style, so entry i is SCALINGS[i].
    if (SCALINGS[i] == now.scaling) SendMessageW(d.scaling, CB_SETCURSEL, i, 0);
  }
  SendMessageW(d.scanlines, BM_SETCHECK, now.scanlines ? BST_CHECKED : BST_UNCHECKED, 0);
  SetFocus(d.scaling);
  MSG m;
  // GetMessageW returns 0 for WM_QUIT and -1 on an error; either ends the loop.
  while (!d.done && GetMessageW(&m, nullptr, 0, 0) > 0) {
    // Handles Tab, Enter and Escape between the controls; a message it has taken must not be
    // dispatched again.
    if (IsDialogMessageW(d.window, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  DestroyWindow(d.window);
  return d.code;
}

}  // namespace host
