/*
 * Joins a fixed file name to the first usable directory the environment gives.
 */
#include "host/process/settings_path.h"

namespace host {

std::string settingsFilePath(const Environment& env) {
  const auto absolute = [&env](const char* name) {
    const char* v = env(name);
    // An empty value fails here too, since its first character is the terminator.
    return v != nullptr && v[0] == '/' ? std::string(v) : std::string();
  };
  std::string config = absolute("XDG_CONFIG_HOME");
  if (config.empty()) {
    const std::string home = absolute("HOME");
    if (home.empty()) return "";
    config = home + "/.config";
  }
  return config + "/fishtank/fishtank.conf";
}

}  // namespace host
