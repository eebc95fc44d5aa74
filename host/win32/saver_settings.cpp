#include "host/win32/saver_settings.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace host {
namespace {

constexpr const wchar_t* KEY = L"Software\\fishtank";
constexpr std::array SCALINGS = {Scaling::sharp, Scaling::integer, Scaling::nearest};
// Longer values are no setting of ours, whatever they hold.
constexpr DWORD LONGEST_VALUE = 256;

// Widens char by char without decoding, which suits plain ASCII names.
std::wstring wide(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

// The value NAME of exactly type TYPE, as it is stored (a REG_EXPAND_SZ is
// no REG_SZ, and is not expanded); nothing when it is not that or cannot
// be read. The buffer is as large as the value says it is.
std::optional<std::vector<BYTE>> storedValue(const wchar_t* name, DWORD type) {
  const DWORD flags = RRF_RT_ANY | RRF_NOEXPAND;
  DWORD stored = REG_NONE, size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, KEY, name, flags, &stored, nullptr, &size) != ERROR_SUCCESS || stored != type ||
      size > LONGEST_VALUE)
    return std::nullopt;
  std::vector<BYTE> data(size);
  if (RegGetValueW(HKEY_CURRENT_USER, KEY, name, flags, &stored, data.data(), &size) != ERROR_SUCCESS || stored != type)
    return std::nullopt;
  data.resize(size);
  return data;
}

}  // namespace

SaverSettings loadSaverSettings() {
  SaverSettings s;
  if (const auto text = storedValue(L"Scaling", REG_SZ)) {
    std::wstring name(text->size() / sizeof(wchar_t), L'\0');
    std::memcpy(name.data(), text->data(), name.size() * sizeof(wchar_t));
    while (!name.empty() && name.back() == L'\0') name.pop_back();
    for (Scaling scaling : SCALINGS)
      if (wide(scalingName(scaling)) == name) s.scaling = scaling;
  }
  if (const auto on = storedValue(L"Scanlines", REG_DWORD); on && on->size() == sizeof(DWORD)) {
    DWORD value = 0;
    std::memcpy(&value, on->data(), sizeof value);
    s.scanlines = value != 0;
  }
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

}  // namespace host
