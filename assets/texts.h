// The embedded texts: the scroller's nine pages, the two fading pages, the
// farewell credits and the board's dial-in numbers that several of them show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace assets {

// --- the board's dial-in lines ------------------------------------------------

// Fictional numbers (555, line 01xx): they cannot reach a real line. Shown by
// the scroller's pages 3 and 5 and by the farewell.
inline constexpr std::array<std::string_view, 3> DIAL_IN_NUMBERS = {"555-555-0128", "555-555-0116", "555-555-0114"};

namespace detail {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Three digits, a hyphen, three digits, a hyphen, four digits.
constexpr bool isDialInNumber(std::string_view n) {
  if (n.size() != 12) return false;
  for (size_t i = 0; i < n.size(); ++i) {
    if ((i == 3 || i == 7) ? n[i] != '-' : !isDigit(n[i])) return false;
  }
  return true;
}

// A line given as up to three pieces that are joined.
struct TextLine {
  uint8_t shift;  // the scroller's shift byte, or a page line's offset
  std::array<std::string_view, 3> pieces;

  constexpr size_t length() const { return pieces[0].size() + pieces[1].size() + pieces[2].size(); }
};

constexpr bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace detail

static_assert(detail::isDialInNumber(DIAL_IN_NUMBERS[0]) && detail::isDialInNumber(DIAL_IN_NUMBERS[1]) &&
              detail::isDialInNumber(DIAL_IN_NUMBERS[2]));

// --- the scroller's pages -------------------------------------------------------

inline constexpr int SCROLL_PAGES = 9;
inline constexpr int SCROLL_LINES = 8;
inline constexpr int SCROLL_LINE_BYTES = 19;                                // the shift byte, then 18 characters
inline constexpr int SCROLL_PAGE_BYTES = SCROLL_LINES * SCROLL_LINE_BYTES;  // 152

namespace detail {

using ScrollPage = std::array<TextLine, SCROLL_LINES>;

inline constexpr std::string_view DASHES = "------------------";
inline constexpr std::string_view EMPTY = "                  ";

inline constexpr ScrollPage DIAL_IN_PAGE = {{
    {0, {DASHES}},
    {8, {"10 HI SPEED LINES "}},
    {0, {DASHES}},
    {0, {DIAL_IN_NUMBERS[0], " 28.8K"}},
    {0, {DIAL_IN_NUMBERS[1], " 16.8K"}},
    {0, {DIAL_IN_NUMBERS[2], " 14.4K"}},
    {8, {" ALL ARE IN HUNT  "}},
    {0, {DASHES}},
}};

inline constexpr std::array<ScrollPage, SCROLL_PAGES> SCROLL_PAGE_LINES = {{
    {{
        {0, {"       DIVE       "}},
        {0, {"       INTO       "}},
        {0, {"     THE REAL     "}},
        {0, {"   CYBER SPACE!   "}},
        {0, {EMPTY}},
        {0, {"       UHR..      "}},
        {0, {"   CYBER WATER... "}},
        {0, {EMPTY}},
    }},
    {{
        {0, {DASHES}},
        {8, {"+THE TALOMIR BBS+ "}},
        {0, {DASHES}},
        {0, {"  OVER 6 GIG AND  "}},
        {0, {"MORE THAN 70 DOORS"}},
        {0, {"     ONLINE!!     "}},
        {0, {DASHES}},
        {0, {EMPTY}},
    }},
    {{
        {0, {DASHES}},
        {0, {"FREE ACCESS TO ALL"}},
        {8, {"  INTERNATIONAL   "}},
        {0, {"     CALLERS      "}},
        {0, {EMPTY}},
        {8, {"OVER 100 OBRIVANE "}},
        {8, {"   CONFERENCES    "}},
        {0, {DASHES}},
    }},
    DIAL_IN_PAGE,
    {{
        {0, {DASHES}},
        {8, {"KORVANETH QX REVA "}},
        {0, {DASHES}},
        {0, {"  FREE DOWNLOADS  "}},
        {8, {"    OF NEWEST     "}},
        {0, {" KORVANETH  DEMOS "}},
        {0, {DASHES}},
        {0, {"ASK ABOUT JOINING!"}},
    }},
    DIAL_IN_PAGE,
    {{
        {0, {DASHES}},
        {8, {" VANTOR AND ORLA  "}},
        {0, {DASHES}},
        {0, {"   DISTRIBUTION   "}},
        {0, {DASHES}},
        {8, {" HOME OF FENNOCK  "}},
        {0, {"     SOFTWARE     "}},
        {0, {DASHES}},
    }},
    {{
        {0, {DASHES}},
        {8, {"  THIS DEMO WAS   "}},
        {0, {"   WRITTEN FOR    "}},
        {0, {"       THE        "}},
        {0, {"     TALOMIR      "}},
        {0, {"       BBS        "}},
        {8, {" BY KORVANETH QX  "}},
        {0, {DASHES}},
    }},
    {{
        {0, {DASHES}},
        {8, {"TALK TO THE SYSOP "}},
        {8, {"REGARDING CONTACT "}},
        {0, {"   INFOS......    "}},
        {0, {EMPTY}},
        {8, {"DOWNLOAD THE MAIN "}},
        {8, {"    BBS INTRO.    "}},
        {0, {DASHES}},
    }},
}};

// The characters the scroller has glyphs for.
constexpr bool isScrollCharacter(char c) {
  return isUpper(c) || isDigit(c) || c == ' ' || c == '.' || c == '!' || c == '-' || c == '+';
}

// A page line is its shift byte, then exactly 18 known characters; a shifted
// line ends with a space, so that nothing is left behind when it moves back.
constexpr bool isScrollLine(const TextLine& line) {
  if (line.shift != 0 && line.shift != 8) return false;
  if (line.length() != SCROLL_LINE_BYTES - 1) return false;
  char last = ' ';
  for (const std::string_view& piece : line.pieces) {
    for (char c : piece) {
      if (!isScrollCharacter(c)) return false;
      last = c;
    }
  }
  return line.shift == 0 || last == ' ';
}

constexpr std::array<uint8_t, SCROLL_PAGES * SCROLL_PAGE_BYTES> buildScrollText() {
  std::array<uint8_t, SCROLL_PAGES * SCROLL_PAGE_BYTES> out{};
  size_t i = 0;
  for (const ScrollPage& page : SCROLL_PAGE_LINES) {
    for (const TextLine& line : page) {
      if (!isScrollLine(line)) throw "a scroller line must be a 0 or 8 shift and 18 known characters";
      out[i++] = line.shift;
      for (const std::string_view& piece : line.pieces)
        for (char c : piece) out[i++] = uint8_t(c);
    }
  }
  return out;
}

}  // namespace detail

// Nine pages of eight lines; line k of page p starts at 152 p + 19 k with its
// shift byte (0 or 8), followed by its 18 characters.
inline constexpr std::array<uint8_t, 1368> SCROLL_TEXT = detail::buildScrollText();
static_assert(SCROLL_TEXT.size() == 1368);
static_assert(SCROLL_TEXT[152 * 1 + 19 * 1] == 8 && SCROLL_TEXT[152 * 1 + 19 * 1 + 1] == '+');
static_assert(SCROLL_TEXT[152 * 3 + 19 * 3 + 14] == '2' && SCROLL_TEXT[152 * 5 + 19 * 4 + 14] == '1');

// --- the fading pages -----------------------------------------------------------

inline constexpr int PAGE_LINES = 7;
inline constexpr int PAGE_LINE_CHARACTERS = 20;

namespace detail {

// The letters stand centred on the screen: at offset 0 with as many blanks
// on either side, at offset 8 with one blank more on the right. The last
// cell, which a line at offset 8 pushes past the right edge, is a blank.
constexpr bool isPageLine(const TextLine& line) {
  if (line.length() != PAGE_LINE_CHARACTERS || (line.shift != 0 && line.shift != 8)) return false;
  const std::string_view text = line.pieces[0];
  if (!line.pieces[1].empty() || text.back() != ' ') return false;
  for (char c : text)
    if (c != ' ' && !isUpper(c)) return false;
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  if (first == std::string_view::npos) return false;
  const size_t leading = first, trailing = text.size() - 1 - last;
  return line.shift == 0 ? leading == trailing : leading + 1 == trailing;
}

// Each line is "^", its offset and its 20 characters; a last "^" with
// offset 0 and the "$" end the page.
constexpr std::array<uint8_t, 157> buildPage(const std::array<TextLine, PAGE_LINES>& lines) {
  std::array<uint8_t, 157> out{};
  size_t i = 0;
  for (const TextLine& line : lines) {
    if (!isPageLine(line)) throw "a page line must be 20 centred capitals and blanks";
    out[i++] = '^';
    out[i++] = line.shift;
    for (char c : line.pieces[0]) out[i++] = uint8_t(c);
  }
  out[i++] = '^';
  out[i++] = 0;
  out[i++] = '$';
  return out;
}

}  // namespace detail

inline constexpr std::array<uint8_t, 157> OPENING_PAGE = detail::buildPage({{
    {0, {"        HAVE        "}},
    {8, {"        YOU         "}},
    {0, {"        EVER        "}},
    {0, {"        SEEN        "}},
    {8, {"         A          "}},
    {8, {"      TALOMIR       "}},
    {8, {"     FISH TANK      "}},
}});

inline constexpr std::array<uint8_t, 157> CLOSING_PAGE = detail::buildPage({{
    {0, {"      WELL NOW      "}},
    {0, {"      THAT YOU      "}},
    {0, {"        HAVE        "}},
    {0, {"       GO AND       "}},
    {8, {"        SEE         "}},
    {8, {"        THE         "}},
    {8, {"    TALOMIR BBS     "}},
}});

static_assert(OPENING_PAGE[0] == '^' && OPENING_PAGE[1] == 0 && OPENING_PAGE[22] == '^' && OPENING_PAGE[23] == 8);
static_assert(CLOSING_PAGE[154] == '^' && CLOSING_PAGE[155] == 0 && CLOSING_PAGE[156] == '$');

// --- the farewell ---------------------------------------------------------------

namespace detail {

struct CreditLine {
  size_t length;
  std::array<std::string_view, 2> pieces;
};

inline constexpr std::array<CreditLine, 11> FAREWELL_LINES = {{
    {22, {"[ CREDITS AS FOLLOWS ]"}},
    {51, {"Performed by \x04 KORVANETH QX \x04 for  THE TALOMIR BBS\x13"}},
    {40, {"Fishy GFx by Quibbert - Code by Morvath."}},
    {48, {"Talk to the Sysop about joining \x04 KORVANETH QX \x04"}},
    {0, {""}},
    {30, {"Dial into THE TALOMIR BBS at -"}},
    {20, {DIAL_IN_NUMBERS[0], "   28.8k"}},
    {20, {DIAL_IN_NUMBERS[1], "   16.8k"}},
    {20, {DIAL_IN_NUMBERS[2], "   14.4k"}},
    {0, {""}},
    {45, {"10 [HI] Speed lines. (In hunt!) seeya there\x13."}},
}};

// Every line followed by LF, then CR; "$" ends the text for DOS.
constexpr std::array<uint8_t, 319> buildFarewell() {
  std::array<uint8_t, 319> out{};
  size_t i = 0;
  for (const CreditLine& line : FAREWELL_LINES) {
    if (line.pieces[0].size() + line.pieces[1].size() != line.length) throw "a farewell line has the wrong length";
    for (const std::string_view& piece : line.pieces)
      for (char c : piece) out[i++] = uint8_t(c);
    out[i++] = '\n';
    out[i++] = '\r';
  }
  out[i++] = '$';
  if (i != out.size()) throw "the farewell must fill its 319 bytes";
  return out;
}

template <size_t N>
constexpr int countOf(const std::array<uint8_t, N>& text, uint8_t c) {
  int n = 0;
  for (uint8_t b : text) n += b == c;
  return n;
}

}  // namespace detail

// 318 bytes of code page 437 text in 11 lines, then the "$".
inline constexpr std::array<uint8_t, 319> FAREWELL_MESSAGE = detail::buildFarewell();
static_assert(FAREWELL_MESSAGE[316] == '\n' && FAREWELL_MESSAGE[317] == '\r' && FAREWELL_MESSAGE[318] == '$');
static_assert(detail::countOf(FAREWELL_MESSAGE, 0x04) == 4 && detail::countOf(FAREWELL_MESSAGE, 0x13) == 2);
static_assert(detail::countOf(FAREWELL_MESSAGE, '$') == 1 && detail::countOf(FAREWELL_MESSAGE, '\n') == 11);

}  // namespace assets
