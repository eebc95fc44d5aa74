#include "host/win32/saver_settings.h"

#include <array>
#include <string>

namespace host {
namespace {

constexpr const wchar_t* KEY = L"Software\\fishtank";
constexpr std::array SCALINGS = {Scaling::sharp, Scaling::integer, Scaling::nearest};

std::wstring wide(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

}  // namespace

SaverSettings loadSaverSettings() {
  SaverSettings s;
  wchar_t text[32] = {};
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_CURRENT_USER, KEY, L"Scaling", RRF_RT_REG_SZ, nullptr, text, &size) == ERROR_SUCCESS) {
    for (Scaling scaling : SCALINGS)
      if (wide(scalingName(scaling)) == text) s.scaling = scaling;
  }
  DWORD on = 0;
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
  const bool ok =
      RegSetValueExW(key, L"Scaling", 0, REG_SZ, reinterpret_cast<const BYTE*>(scaling.c_str()),
                     DWORD((scaling.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS &&
      RegSetValueExW(key, L"Scanlines", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

}  // namespace host
