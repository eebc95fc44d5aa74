// Windows: the user's roaming application data folder (%APPDATA%), as the
// system knows it, which the environment may not name.
#include "host/process/settings_path.h"

#include <windows.h>
// After windows.h.
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>

#include "host/process/file_names.h"

namespace host {

std::string settingsFilePath(const Environment&) {
  PWSTR wide = nullptr;
  std::filesystem::path dir;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &wide))) dir = wide;
  CoTaskMemFree(wide);
  return dir.empty() ? "" : nameOf(dir / "fishtank" / "fishtank.conf");
}

}  // namespace host
