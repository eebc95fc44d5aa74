/*
 * Joins the parts into one string; sizeof counts a literal's closing null, so an empty revision
 * adds nothing.
 */
#include "host/cli/version.h"

#include "generated/revision.h"
#include "host/process/about.h"

namespace host {
std::string versionText() {
  std::string text(nameAndVersion());
  if (sizeof FISHTANK_REVISION > 1) text += " (git " FISHTANK_REVISION ")";
  return text.append("\n").append(licenceLine()).append("\n");
}
}  // namespace host
