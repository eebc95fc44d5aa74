#pragma once

namespace host {
const char* versionString();
}  // namespace host
