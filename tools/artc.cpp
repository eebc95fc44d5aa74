// Placeholder art compiler: emits empty tables until the art sources land.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = argv[1];
  std::ofstream sheet(dir + "/art_sheet_data.cpp");
  sheet << "#include \"assets/art_sheet.h\"\nnamespace assets {\nconstinit const std::array<uint8_t, ART_SHEET_BYTES> ART_SHEET{};\n}\n";
  std::ofstream font(dir + "/text_font_data.cpp");
  font << "#include \"platform/text_font.h\"\nnamespace vpc {\nconstinit const std::array<uint8_t, 256 * 16> TEXT_FONT{};\n}\n";
  return 0;
}
