// Values quoted for a message: whatever bytes they hold, the quoted form is
// one line of printable UTF-8 that shows every byte, cut short when long.
#include "host/process/quoting.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

TEST(HostProcessQuoting, EveryByteShowsAndNothingActsOnATerminal) {
  // The characters that turn a line's direction or break it, by their
  // UTF-8 bytes (written out in a literal, they would turn the source's).
  const auto utf8 = [](std::initializer_list<char> bytes) { return std::string(bytes); };
  const std::string rlo = utf8({'\xe2', '\x80', '\xae'}), rlm = utf8({'\xe2', '\x80', '\x8f'}),
                    lri = utf8({'\xe2', '\x81', '\xa6'}), pdi = utf8({'\xe2', '\x81', '\xa9'}),
                    alm = utf8({'\xd8', '\x9c'}), ls = utf8({'\xe2', '\x80', '\xa8'}),
                    ps = utf8({'\xe2', '\x80', '\xa9'});
  const struct {
    const char* what;
    std::string value, quoted;
  } cases[] = {
      {"plain", "show.mkv", "\"show.mkv\""},
      {"quotes and backslashes", "a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
      {"C0 controls and DEL", "a\nb\x1b[2J\x7f", "\"a\\x0ab\\x1b[2J\\x7f\""},
      {"C1 controls",
       "\xc2\x85 \xc2\x9b"
       "2J \xc2\xa0",
       "\"\\xc2\\x85 \\xc2\\x9b"
       "2J \xc2\xa0\""},
      {"marks, overrides and isolates that turn the text's direction",
       "a" + rlo + "b " + rlm + " " + lri + "c" + pdi + " " + alm + " \xe2\x80\x8d",
       "\"a\\xe2\\x80\\xaeb \\xe2\\x80\\x8f \\xe2\\x81\\xa6c\\xe2\\x81\\xa9 \\xd8\\x9c \xe2\x80\x8d\""},
      {"line and paragraph separators", "a" + ls + "b" + ps, "\"a\\xe2\\x80\\xa8b\\xe2\\x80\\xa9\""},
      {"UTF-8 of every length", "\xc3\x85scape \xe6\xbc\xa2 \xf0\x9f\x90\x9f",
       "\"\xc3\x85scape \xe6\xbc\xa2 \xf0\x9f\x90\x9f\""},
      {"stray bytes", "\xff\x80 \xc3(", "\"\\xff\\x80 \\xc3(\""},
      {"overlong forms", "\xc0\xaf \xe0\x80\xaf", "\"\\xc0\\xaf \\xe0\\x80\\xaf\""},
      {"a surrogate", "\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\xf4\\x90\\x80\\x80\""},
      {"cut short at the end", "ok \xe6\xbc", "\"ok \\xe6\\xbc\""},
  };
  for (const auto& c : cases) EXPECT_EQ(host::quoted(c.value), c.quoted) << c.what;
}

// A long value is cut after QUOTED_LIMIT bytes, never inside a character,
// and the dots after the closing quote say that it goes on.
TEST(HostProcessQuoting, LongValuesAreCutAfterACharacter) {
  const std::string limit(host::QUOTED_LIMIT, 'a');
  EXPECT_EQ(host::quoted(limit), "\"" + limit + "\"");
  EXPECT_EQ(host::quoted(std::string(3000, 'a')), "\"" + limit + "\"...");
  const std::string before(host::QUOTED_LIMIT - 1, 'a');
  EXPECT_EQ(host::quoted(before + "\xc3\xa9\xc3\xa9"), "\"" + before + "\xc3\xa9\"...");
  EXPECT_EQ(host::quoted(limit + "\n"), "\"" + limit + "\"...");
}

}  // namespace
