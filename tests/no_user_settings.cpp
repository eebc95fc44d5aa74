// No test reads the settings file of whoever runs the tests: before any test
// starts, the settings are looked for in a directory that does not exist,
// for the tests' own process and every program they start, unless a test
// names another place itself.
#include <cstdlib>

namespace {

const bool isolated = [] { return setenv("XDG_CONFIG_HOME", FISHTANK_TEST_CONFIG_HOME, 1) == 0; }();

}  // namespace
