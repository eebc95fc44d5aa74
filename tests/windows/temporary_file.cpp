// For the Windows tests: makes the temporary file of a whole file beside
// NAME, reports whether it is hidden, names it NAME and reports again, then
// makes a second one and leaves it, as a run killed while writing would:
//   temporary hidden
//   named shown
//   temporary_file NAME
#include <windows.h>

#include <cstdio>
#include <string>

#include "host/files/whole_file.h"
#include "host/process/file_names.h"

namespace {

const char* shownOrHidden(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(host::pathOf(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "missing";
  return (attributes & FILE_ATTRIBUTE_HIDDEN) != 0 ? "hidden" : "shown";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: temporary_file NAME\n");
    return 2;
  }
  const std::string name = argv[1];
  host::TemporaryFile file;
  if (const std::string e = file.create(name); !e.empty()) {
    std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  std::printf("temporary %s\n", shownOrHidden(file.path()));
  file.close();
  if (const std::string e = file.publish(name, host::IfExists::keep); !e.empty()) {
    std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  std::printf("named %s\n", shownOrHidden(name));
  host::TemporaryFile left;
  if (!left.create(name).empty()) return 1;
  std::fflush(stdout);
  _exit(0);  // as if killed: the file stays
}
