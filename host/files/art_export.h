// The art sheet as a picture file, for looking at and editing the art.
#pragma once

#include <string>

namespace host {

// 320x158 indexed PNG with the scene's palette. An error message, or empty.
std::string exportArtSheet(const std::string& path);

}  // namespace host
