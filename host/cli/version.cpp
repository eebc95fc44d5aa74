/*
 * Picks one of two literals joined at compile time; an empty revision has size 1, just its NUL.
 */
#include "host/cli/version.h"

#include "generated/revision.h"

namespace host {
const char* versionString() {
  return sizeof FISHTANK_REVISION == 1 ? "fishtank " FISHTANK_VERSION
                                       : "fishtank " FISHTANK_VERSION " (git " FISHTANK_REVISION ")";
}
}  // namespace host
