// A child's arguments as one Windows command line: the C runtime's parser
// gives back each argument as it was, whatever spaces, quotes and
// backslashes it holds. The lines are those the runtime's documentation
// splits into these arguments.
#include "host/process/windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HostProcessWindowsCommandLine, EachArgumentComesBackAsItWas) {
  const struct {
    std::vector<std::string> argv;
    const char* line;
  } cases[] = {
      {{"ffmpeg", "-i", "-"}, "ffmpeg -i -"},
      {{"a b c", "d", "e"}, R"("a b c" d e)"},
      {{"ab\"c", "\\", "d"}, R"("ab\"c" \ d)"},
      {{"a\\\\\\b", "de fg", "h"}, R"(a\\\b "de fg" h)"},
      {{"a\\\"b", "c"}, R"("a\\\"b" c)"},
      {{"a\\\\b c", "d"}, R"("a\\b c" d)"},
      {{"C:\\My Dir\\", "x"}, R"("C:\My Dir\\" x)"},
      {{"", "tab\there"}, "\"\" \"tab\there\""},
      {{"file:C:\\dir\\.show.mp4.tmp-ab12"}, R"(file:C:\dir\.show.mp4.tmp-ab12)"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::windowsCommandLine(c.argv), c.line);
}

}  // namespace
