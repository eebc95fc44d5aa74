#pragma once

#include <string>

namespace host {
// What --version prints: "fishtank 1.0.0", with the git revision it was
// built from when it was built from a checkout ("fishtank 1.0.0 (git
// 0123456789ab)"), then the licence line, each line ended.
std::string versionText();
}  // namespace host
