// Windows: fishtank starts no child process there (recording, the one use,
// is refused before the run); a Subprocess never starts. findOnPath looks
// up PATH as the system would.
#include "host/files/subprocess.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace host {

std::string Ending::describe() const { return exited ? "exit code " + std::to_string(code) : "ended"; }

Subprocess::Subprocess(const Command&) : startError_(ENOSYS) {}
Subprocess::~Subprocess() = default;
Subprocess::Subprocess(Subprocess&& other) noexcept : startError_(other.startError_) {}
Subprocess& Subprocess::operator=(Subprocess&& other) noexcept {
  startError_ = other.startError_;
  return *this;
}
void Subprocess::signal(int) const {}
Ending Subprocess::wait() { return {false, -1, ECHILD}; }
std::optional<Ending> Subprocess::waitFor(std::chrono::milliseconds) { return wait(); }
std::optional<Ending> Subprocess::poll() { return wait(); }
void Subprocess::kill() {}

std::filesystem::path findOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  const std::string dirs = path;
  std::error_code e;
  for (size_t start = 0; start <= dirs.size();) {
    const size_t end = std::min(dirs.find(';', start), dirs.size());
    if (end > start) {
      for (const char* extension : {".exe", ""}) {
        std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
        candidate += extension;
        if (std::filesystem::is_regular_file(candidate, e)) return candidate;
      }
    }
    start = end + 1;
  }
  return {};
}

}  // namespace host
