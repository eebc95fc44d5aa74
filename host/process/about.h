// Who and what this program is: its name and version, and its licence, for
// --version, the window's key list and the page.
#pragma once

#include <string_view>

namespace host {

// "fishtank 1.0.0".
std::string_view nameAndVersion();
// The version alone: "1.0.0".
std::string_view version();
// "Copyright (c) 2026 the fishtank developers", the line of LICENSE.
std::string_view copyrightLine();
// The licence's SPDX name: "MIT".
std::string_view licenceName();
// The copyright and the licence: "Copyright (c) 2026 the fishtank developers;
// released under the MIT licence."
std::string_view licenceLine();

}  // namespace host
