#pragma once

namespace host {
// "fishtank 1.0.0", and the git revision it was built from when it was built
// from a checkout: "fishtank 1.0.0 (git 0123456789ab)".
const char* versionString();
}  // namespace host
