// Environment variables, passed in so that what reads them can be tested.
#pragma once

#include <cstdlib>
#include <functional>

namespace host {

// An environment variable's value, or null.
using Environment = std::function<const char*(const char*)>;

// The process's own environment.
inline const char* processEnvironment(const char* name) { return std::getenv(name); }

}  // namespace host
