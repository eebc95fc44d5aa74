// Windows: paths hold UTF-16, taken from and given back as UTF-8.
#include "host/process/file_names.h"

namespace host {

std::filesystem::path pathOf(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string nameOf(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace host
