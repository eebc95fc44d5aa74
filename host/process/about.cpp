/*
 * Hands out the build's texts as views of string literals, which last as long as the program, so
 * callers may keep them.
 */
#include "host/process/about.h"

// The build defines these from CMakeLists.txt and LICENSE.
#if !defined(FISHTANK_VERSION) || !defined(FISHTANK_COPYRIGHT) || !defined(FISHTANK_LICENSE)
#error "FISHTANK_VERSION, FISHTANK_COPYRIGHT and FISHTANK_LICENSE come from the build"
#endif

namespace host {

std::string_view nameAndVersion() { return "fishtank " FISHTANK_VERSION; }

std::string_view version() { return FISHTANK_VERSION; }

std::string_view copyrightLine() { return FISHTANK_COPYRIGHT; }

std::string_view licenceName() { return FISHTANK_LICENSE; }

// Adjacent literals join at compile time, so both macros must be quoted strings.
std::string_view licenceLine() { return FISHTANK_COPYRIGHT "; released under the " FISHTANK_LICENSE " licence."; }

}  // namespace host
