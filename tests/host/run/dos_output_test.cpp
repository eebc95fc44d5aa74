// Where DOS output goes, and how it reads on a terminal.
#include "host/run/dos_output.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/options/options.h"

namespace {

using host::DosOutputRoute;

// A run with a window, or one that captures, records or digests its frames, sends the output to
// the screen. A headless run with none of these sends it out as text. An explicit screen, stdout
// or raw overrides that choice, even beside a recording or a window, while auto leaves it in
// force.
TEST(HostRunDosOutput, GoesToTheScreenWheneverSomeoneSeesIt) {
  struct Case {
    std::vector<std::string_view> args;
    DosOutputRoute route;
  };
  constexpr auto screen = DosOutputRoute::screen, bytes = DosOutputRoute::bytes, text = DosOutputRoute::text;
  const std::vector<Case> cases = {
      {{}, screen},  // the window
      {{"--frames", "10"}, screen},
      {{"--headless", "--frames", "10"}, text},
      {{"--headless", "--display-code", "6"}, text},
      {{"--headless", "--frames", "10", "--capture-dir", "d", "--capture", "raw"}, screen},
      {{"--headless", "--frames", "10", "--record", "a.mkv"}, screen},
      {{"--headless", "--frames", "10", "--digest"}, screen},
      {{"--headless", "--frames", "10", "--dos-output", "screen"}, screen},
      {{"--headless", "--frames", "10", "--dos-output", "auto"}, text},
      {{"--headless", "--frames", "10", "--record", "a.mkv", "--dos-output", "stdout"}, text},
      {{"--headless", "--frames", "10", "--record", "a.mkv", "--dos-output", "raw"}, bytes},
      {{"--headless", "--frames", "10", "--dos-output", "raw"}, bytes},
      {{"--dos-output", "stdout"}, text},
  };
  for (const Case& c : cases) {
    const host::ParseResult r = host::parseCommandLine(c.args);
    ASSERT_TRUE(r.ok()) << r.error;
    // Each argument gets a space before it, so the failure message reads as the command line after
    // "for".
    std::string line;
    for (std::string_view a : c.args) line.append(" ").append(a);
    EXPECT_EQ(host::routeDosOutput(r.options), c.route) << "for" << line;
  }
}

// A carriage return and a line feed next to each other, in either order, make one line end, while
// two of the same make two. So LF LF CR gives two newlines, as does CR CR. Of the control codes,
// 0x07 vanishes, 0x08 stays a backspace and 0x00 becomes a space.
TEST(HostRunDosOutput, ReadsAsTextAsTheScreenShowsIt) {
  struct Case {
    std::vector<std::string_view> chunks;  // as DOS prints them, one print each
    std::string text;
  };
  const std::vector<Case> cases = {
      {{"\n\rYou need a VGA card.\n\r"}, "\nYou need a VGA card.\n"},
      {{"one\r\ntwo\n\n\rthree\r\rfour"}, "one\ntwo\n\nthree\n\nfour"},
      {{"line\n", "\rnext\r", "\n"}, "line\nnext\n"},  // a line end split between two prints
      {{"by \x04 QX \x04 for BBS\x13"}, "by \u2666 QX \u2666 for BBS\u203c"},
      {{"\x1b[2J\x07\x08\x7f"}, "\u2190[2J\b\u2302"},  // no escape sequence reaches the terminal
      {{std::string_view("\x00\x01\x1f", 3)}, " \u263a\u25bc"},
      {{"\x80\x9b\xb3\xc9\xdb\xe1\xfe\xff"}, "\u00c7\u00a2\u2502\u2554\u2588\u00df\u25a0\u00a0"},
  };
  for (const Case& c : cases) {
    // One converter serves all chunks of a case, because a line end may begin in one print and
    // finish in the next. A new one for each case keeps a trailing CR from affecting the next.
    host::DosText converter;
    std::string text;
    for (std::string_view chunk : c.chunks)
      text += converter.convert({reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()});
    EXPECT_EQ(text, c.text) << c.chunks[0];
  }
}

}  // namespace
