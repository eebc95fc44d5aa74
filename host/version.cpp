/*
 * FISHTANK_VERSION must be a string literal, since adjacent literals are joined at compile time.
 */
#include "host/version.h"

namespace host {
const char* versionString() { return "fishtank " FISHTANK_VERSION; }
}  // namespace host
