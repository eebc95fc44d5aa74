// The page's address: its settings as the command line gives them, and a
// message naming the parameter that is wrong.
#include "host/options/page_query.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(HostOptionsPageQuery, AddressGivesPauseAndKeysAsTheCommandLineDoes) {
  // "+" is the key's hold, not a space; other parameters are the site's,
  // the names of the command line's other options among them.
  const host::PageSettings s = host::parsePageQuery(
      "?utm=x&key=esc@400&frames=x&pause-at=800&--pause-at=x&key=space%4010+2&flag&help"
      "&scaling=nearest&scanlines");
  ASSERT_TRUE(s.error.empty()) << s.error;
  EXPECT_EQ(s.pauseAt, 800u);
  EXPECT_EQ(s.scaling, host::Scaling::nearest);
  EXPECT_TRUE(s.scanlines);
  ASSERT_EQ(s.keys.size(), 2u);
  EXPECT_EQ(s.keys[0].scanCode, 0x01);
  EXPECT_EQ(s.keys[0].frame, 400u);
  EXPECT_EQ(s.keys[0].duration, host::DEFAULT_KEY_FRAMES);
  EXPECT_EQ(s.keys[1].scanCode, 0x39);
  EXPECT_EQ(s.keys[1].frame, 10u);
  EXPECT_EQ(s.keys[1].duration, 2u);

  const host::PageSettings none = host::parsePageQuery("");
  EXPECT_TRUE(none.error.empty());
  EXPECT_FALSE(none.pauseAt);
  EXPECT_TRUE(none.keys.empty());
  EXPECT_EQ(none.scaling, host::Scaling::sharp);
  EXPECT_FALSE(none.scanlines);
}

TEST(HostOptionsPageQuery, BadAddressesNameTheParameter) {
  const struct {
    std::string_view query;
    std::string error;
  } cases[] = {
      {"pause-at=x", "pause-at: not a number: \"x\""},
      {"pause-at=", "pause-at: not a number: \"\""},
      {"pause-at=1&pause-at=2", "pause-at: given more than once"},
      {"pause-at=100000000", "pause-at: must be from 0 to 99999999: \"100000000\""},
      {"key=f1@10", "key: unknown key (esc, space, enter, a-z, 0-9): \"f1@10\""},
      {"key=esc%2", "key: expected NAME@FRAME or NAME@FRAME+FRAMES: \"esc%2\""},
      {"key=esc@1%0A", "key: frame not a number: \"1\\x0a\" in \"esc@1\\x0a\""},
      {"scaling=smooth", "scaling: expected integer, sharp or nearest: \"smooth\""},
      {"scanlines=no", "scanlines: takes no value"},
      {"scanlines&scanlines", "scanlines: given more than once"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::parsePageQuery(c.query).error, c.error) << c.query;
}

}  // namespace
