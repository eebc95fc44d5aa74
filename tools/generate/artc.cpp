// Art compiler: turns the text-art sources in assets/art into the embedded
// art sheet and the text-mode font, checking every picture on the way.
//
// Source format (one or more blocks per file):
//
//   # a comment (outside pictures only)
//   legend .=0 o=0x05            file-wide default legend
//   picture goldfish.0 at 52,0 size 32x19
//   legend k=14                  adds to / overrides the file legend
//   <19 rows of exactly 32 characters, read verbatim>
//
//   picture crab.2 at 120,64 size 32x11 copy crab.0
//   picture jellyfish.10 offset 30078 size 32x20
//
//   glyphs 0x41 8                text-mode glyphs 0x41..0x48, side by side
//   <16 rows of 8 groups of 8 characters, one space between groups; '#' ink, '.' none>
//
// Every rule of assets/art_validator.h is checked; a broken one fails the build.
//
// Pictures are placed by sheet offset (row * 320 + column) and a row that runs
// past column 319 continues on the next sheet row. Pictures may overlap, but
// must then agree on every shared pixel, blank pixels included.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "assets/art_sheet.h"
#include "assets/art_validator.h"

namespace {

constexpr int GLYPH_ROWS = 16;
constexpr int GLYPH_COLUMNS = 8;

struct Picture {
  std::string name;
  std::string where;  // file:line of the header, for messages
  uint32_t offset = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

struct Compiled {
  std::vector<Picture> pictures;
  std::array<uint8_t, 256 * GLYPH_ROWS> font{};
  std::array<std::string, 256> glyphSource{};
};

struct CompileError {
  std::string message;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw CompileError{where + ": " + what}; }

std::optional<long> parseNumber(const std::string& s) {
  if (s.empty()) return std::nullopt;
  size_t used = 0;
  long v = 0;
  try {
    v = std::stol(s, &used, 0);
  } catch (...) {
    return std::nullopt;
  }
  if (used != s.size()) return std::nullopt;
  return v;
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

using Legend = std::map<char, uint8_t>;

void readLegend(const std::string& where, const std::vector<std::string>& w, Legend& legend) {
  for (size_t i = 1; i < w.size(); ++i) {
    const std::string& item = w[i];
    if (item.size() < 3 || item[1] != '=') fail(where, "legend item '" + item + "' is not of the form c=value");
    const auto v = parseNumber(item.substr(2));
    if (!v || *v < 0 || *v > 255) fail(where, "legend value in '" + item + "' is not a byte");
    legend[item[0]] = uint8_t(*v);
  }
}

// Parses "R,C" into a sheet offset.
uint32_t parseAt(const std::string& where, const std::string& s) {
  const auto comma = s.find(',');
  const auto row = comma == std::string::npos ? std::nullopt : parseNumber(s.substr(0, comma));
  const auto col = comma == std::string::npos ? std::nullopt : parseNumber(s.substr(comma + 1));
  if (!row || !col || *row < 0 || *row >= assets::SHEET_HEIGHT || *col < 0 || *col >= assets::SHEET_WIDTH)
    fail(where, "position '" + s + "' is not a sheet row,column");
  return uint32_t(*row * assets::SHEET_WIDTH + *col);
}

void parseSize(const std::string& where, const std::string& s, Picture& p) {
  const auto x = s.find('x');
  const auto w = x == std::string::npos ? std::nullopt : parseNumber(s.substr(0, x));
  const auto h = x == std::string::npos ? std::nullopt : parseNumber(s.substr(x + 1));
  if (!w || !h || *w < 1 || *w > assets::SHEET_WIDTH || *h < 1 || *h > assets::SHEET_HEIGHT)
    fail(where, "size '" + s + "' is not WIDTHxHEIGHT");
  p.width = int(*w);
  p.height = int(*h);
}

class SourceFile {
 public:
  SourceFile(const std::string& path, Compiled& out) : path_(path), out_(out) {
    std::ifstream in(path);
    if (!in) fail(path, "cannot be read");
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
    }
  }

  void compile() {
    while (next_ < lines_.size()) {
      const size_t number = next_;
      const std::string& line = lines_[next_++];
      const auto w = words(line);
      if (w.empty() || w[0][0] == '#') continue;
      if (w[0] == "legend") {
        readLegend(where(number), w, fileLegend_);
      } else if (w[0] == "picture") {
        picture(number, w);
      } else if (w[0] == "glyphs") {
        glyphs(number, w);
      } else {
        fail(where(number), "expected 'legend', 'picture' or 'glyphs', found '" + w[0] + "'");
      }
    }
  }

 private:
  std::string where(size_t index) const { return path_ + ":" + std::to_string(index + 1); }

  const Picture* find(const std::string& name) const {
    for (const Picture& p : out_.pictures)
      if (p.name == name) return &p;
    return nullptr;
  }

  void picture(size_t number, const std::vector<std::string>& w) {
    const std::string at = where(number);
    if (w.size() < 2) fail(at, "picture without a name");
    if (find(w[1])) fail(at, "picture '" + w[1] + "' is defined twice");
    Picture p;
    p.name = w[1];
    p.where = at;
    bool placed = false, sized = false;
    std::string copyOf;
    for (size_t i = 2; i < w.size(); i += 2) {
      if (i + 1 >= w.size()) fail(at, "'" + w[i] + "' needs a value");
      const std::string& key = w[i];
      const std::string& value = w[i + 1];
      if (key == "at") {
        p.offset = parseAt(at, value);
        placed = true;
      } else if (key == "offset") {
        const auto v = parseNumber(value);
        if (!v || *v < 0 || *v >= assets::ART_SHEET_BYTES) fail(at, "offset '" + value + "' is not on the sheet");
        p.offset = uint32_t(*v);
        placed = true;
      } else if (key == "size") {
        parseSize(at, value, p);
        sized = true;
      } else if (key == "copy") {
        copyOf = value;
      } else {
        fail(at, "unknown picture attribute '" + key + "'");
      }
    }
    if (!placed) fail(at, "picture '" + p.name + "' has no 'at' or 'offset'");
    if (!sized) fail(at, "picture '" + p.name + "' has no 'size'");
    if (!copyOf.empty()) {
      const Picture* source = find(copyOf);
      if (!source) fail(at, "picture '" + copyOf + "' to copy is not defined (yet)");
      if (source->width != p.width || source->height != p.height) fail(at, "picture '" + copyOf + "' has another size");
      p.pixels = source->pixels;
      out_.pictures.push_back(std::move(p));
      return;
    }
    Legend legend = fileLegend_;
    while (next_ < lines_.size() && startsWith(lines_[next_], "legend ")) {
      readLegend(where(next_), words(lines_[next_]), legend);
      ++next_;
    }
    for (int r = 0; r < p.height; ++r) {
      if (next_ >= lines_.size()) fail(at, "picture '" + p.name + "' ends after " + std::to_string(r) + " rows");
      const std::string& row = lines_[next_];
      if (int(row.size()) != p.width)
        fail(where(next_), "row " + std::to_string(r) + " of '" + p.name + "' has " + std::to_string(row.size()) +
                               " characters, not " + std::to_string(p.width));
      for (int c = 0; c < p.width; ++c) {
        const auto it = legend.find(row[size_t(c)]);
        if (it == legend.end())
          fail(where(next_), std::string("character '") + row[size_t(c)] + "' is not in the legend");
        p.pixels.push_back(it->second);
      }
      ++next_;
    }
    out_.pictures.push_back(std::move(p));
  }

  void glyphs(size_t number, const std::vector<std::string>& w) {
    const std::string at = where(number);
    const auto first = w.size() == 3 ? parseNumber(w[1]) : std::nullopt;
    const auto count = w.size() == 3 ? parseNumber(w[2]) : std::nullopt;
    if (!first || !count || *first < 0 || *count < 1 || *first + *count > 256)
      fail(at, "expected 'glyphs FIRST-CODE COUNT' within codes 0..255");
    const int n = int(*count);
    const size_t width = size_t(n * (GLYPH_COLUMNS + 1) - 1);
    for (int g = 0; g < n; ++g) {
      const int code = int(*first) + g;
      if (!out_.glyphSource[size_t(code)].empty())
        fail(at, "glyph " + std::to_string(code) + " was already drawn at " + out_.glyphSource[size_t(code)]);
      out_.glyphSource[size_t(code)] = at;
    }
    for (int r = 0; r < GLYPH_ROWS; ++r) {
      if (next_ >= lines_.size()) fail(at, "glyph block ends after " + std::to_string(r) + " rows");
      const std::string& row = lines_[next_];
      if (row.size() != width)
        fail(where(next_), "glyph row has " + std::to_string(row.size()) + " characters, not " + std::to_string(width));
      for (int g = 0; g < n; ++g) {
        uint8_t bits = 0;
        for (int c = 0; c < GLYPH_COLUMNS; ++c) {
          const char ch = row[size_t(g) * (GLYPH_COLUMNS + 1) + size_t(c)];
          if (ch == '#') {
            bits = uint8_t(bits | (0x80 >> c));
          } else if (ch != '.') {
            fail(where(next_), std::string("glyph character '") + ch + "' is neither '#' nor '.'");
          }
        }
        if (g + 1 < n && row[size_t(g) * (GLYPH_COLUMNS + 1) + GLYPH_COLUMNS] != ' ')
          fail(where(next_), "glyphs in a row must be separated by one space");
        out_.font[size_t(int(*first) + g) * GLYPH_ROWS + size_t(r)] = bits;
      }
      ++next_;
    }
  }

  std::string path_;
  Compiled& out_;
  std::vector<std::string> lines_;
  size_t next_ = 0;
  Legend fileLegend_{{'.', 0}};
};

// Places every picture; overlapping pictures must agree pixel for pixel.
std::array<uint8_t, assets::ART_SHEET_BYTES> placePictures(const std::vector<Picture>& pictures) {
  std::array<uint8_t, assets::ART_SHEET_BYTES> sheet{};
  std::vector<int> owner(assets::ART_SHEET_BYTES, -1);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    for (int r = 0; r < p.height; ++r) {
      for (int c = 0; c < p.width; ++c) {
        const uint32_t o = p.offset + uint32_t(assets::SHEET_WIDTH * r + c);
        const std::string spot = "row " + std::to_string(r) + ", column " + std::to_string(c);
        if (o >= uint32_t(assets::ART_SHEET_BYTES)) fail(p.where, "'" + p.name + "' " + spot + " lies below the sheet");
        const uint8_t v = p.pixels[size_t(r) * size_t(p.width) + size_t(c)];
        if (owner[o] >= 0 && sheet[o] != v) {
          const Picture& q = pictures[size_t(owner[o])];
          const int qr = int(o - q.offset) / assets::SHEET_WIDTH;
          const int qc = int(o - q.offset) % assets::SHEET_WIDTH;
          char values[64];
          std::snprintf(values, sizeof values, " (0x%02X against 0x%02X)", v, sheet[o]);
          fail(p.where, "'" + p.name + "' " + spot + " disagrees with '" + q.name + "' row " + std::to_string(qr) +
                            ", column " + std::to_string(qc) + " at sheet row " +
                            std::to_string(o / assets::SHEET_WIDTH) + ", column " +
                            std::to_string(o % assets::SHEET_WIDTH) + values);
        }
        sheet[o] = v;
        owner[o] = int(i);
      }
    }
  }
  return sheet;
}

template <size_t N>
void writeBytes(std::ostream& out, const std::array<uint8_t, N>& bytes) {
  char buf[8];
  for (size_t i = 0; i < N; ++i) {
    std::snprintf(buf, sizeof buf, "0x%02X,", bytes[i]);
    out << (i % 16 == 0 ? "\n    " : " ") << buf;
  }
  out << "\n";
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) fail(path, "cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  // --lenient writes the tables despite broken rules, for looking at work in progress.
  const bool lenient = argc > 1 && std::string(argv[1]) == "--lenient";
  const int first = lenient ? 2 : 1;
  if (argc <= first) {
    std::fprintf(stderr, "usage: artc [--lenient] OUTDIR FILE.art...\n");
    return 2;
  }
  try {
    Compiled compiled;
    for (int i = first + 1; i < argc; ++i) SourceFile(argv[i], compiled).compile();
    const auto sheet = placePictures(compiled.pictures);

    bool ok = true;
    for (const auto& v : assets::validateArtSheet(sheet)) {
      std::fprintf(stderr, "artc: art sheet: %s\n", assets::describe(v).c_str());
      ok = false;
    }
    for (const auto& v : assets::validateTextFont(compiled.font)) {
      std::fprintf(stderr, "artc: text font: %s\n", assets::describe(v).c_str());
      ok = false;
    }
    if (!ok && !lenient) return 1;

    const std::string dir = argv[first];
    std::ostringstream s;
    s << "// Generated by artc from assets/art; do not edit.\n#include \"assets/art_sheet.h\"\n\nnamespace assets {\n"
      << "constinit const std::array<uint8_t, ART_SHEET_BYTES> ART_SHEET{";
    writeBytes(s, sheet);
    s << "};\n}  // namespace assets\n";
    writeFile(dir + "/art_sheet_data.cpp", s.str());

    std::ostringstream f;
    f << "// Generated by artc from assets/art; do not edit.\n#include \"platform/text_font.h\"\n\nnamespace vpc {\n"
      << "constinit const std::array<uint8_t, 256 * 16> TEXT_FONT{";
    writeBytes(f, compiled.font);
    f << "};\n}  // namespace vpc\n";
    writeFile(dir + "/text_font_data.cpp", f.str());
  } catch (const CompileError& e) {
    std::fprintf(stderr, "artc: %s\n", e.message.c_str());
    return 1;
  }
  return 0;
}
