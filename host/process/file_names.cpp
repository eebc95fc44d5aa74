/*
 * Names pass through byte for byte, as POSIX paths hold plain chars.
 */
#include "host/process/file_names.h"

namespace host {

std::filesystem::path pathOf(const std::string& name) { return std::filesystem::path(name); }

std::string nameOf(const std::filesystem::path& path) { return path.string(); }

}  // namespace host
