// The digest of the pixels from the headless run: against sha256sum over
// the layout built from the captured PNGs, and the published reference.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host_process.h"
#include "png_read.h"

namespace {

namespace fs = std::filesystem;

// The frame's layout from its PNG: width and height as 32-bit
// little-endian numbers, then the RGB bytes row by row.
std::string layoutOf(const host_test::Png& png) {
  std::string bytes;
  for (const int v : {png.width, png.height})
    for (int i = 0; i < 4; ++i) bytes += char(uint32_t(v) >> (8 * i) & 0xFF);
  bytes.append(png.pixels.begin(), png.pixels.end());
  return bytes;
}

std::string sha256sumOf(const fs::path& file) {
  const host_test::Outcome o = host_test::runProgram({"sha256sum", file.string()});
  return o.out.substr(0, 64);
}

using HostHeadlessDigest = host_test::TempDirTest;

// --digest prints the digest of every frame of the run, and --digest-range
// each frame's own, as sha256sum finds them over the layout of the same
// frames' captured pixels: text mode (720x400) and mode 0x13 (640x400).
TEST_F(HostHeadlessDigest, MatchesTheCapturedPixels) {
  const host_test::Outcome o =
      host_test::runFishtank({"--headless", "--frames", "4", "--capture", "rendered", "--capture-dir", dir_.string(),
                              "--digest", "--digest-range", "1:2"});
  ASSERT_EQ(o.code, 0) << o.err;
  std::string all, expected;
  std::vector<int> widths;
  for (int n = 0; n < 4; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", n);
    const host_test::Png png = host_test::readPng(dir_ / name);
    ASSERT_NE(png.format, 0u) << name;
    widths.push_back(png.width);
    const std::string layout = layoutOf(png);
    all += layout;
    if (n == 1 || n == 2) {
      std::ofstream(dir_ / "one", std::ios::binary) << layout;
      expected += sha256sumOf(dir_ / "one") + " frame " + std::to_string(n) + "\n";
    }
  }
  std::ofstream(dir_ / "all", std::ios::binary) << all;
  expected += sha256sumOf(dir_ / "all") + " frames 0-3\n";
  EXPECT_EQ(o.out, expected);
  EXPECT_EQ(widths, (std::vector<int>{720, 640, 640, 640})) << "both modes are in the frames digested";
}

// The line docs/command-line.md publishes for the standard run: the one
// indented line that ends in "frames 0-2999", and the command before it.
struct Reference {
  std::vector<std::string> args;
  std::string line;
};

Reference publishedReference() {
  std::istringstream docs(host_test::readFile(FISHTANK_SOURCE_DIR "/docs/command-line.md"));
  Reference r;
  for (std::string line; std::getline(docs, line);) {
    if (line.rfind("    fishtank --headless", 0) == 0 && line.find("--digest") != std::string::npos) {
      std::istringstream words(line);
      std::string word;
      words >> word;  // the program
      r.args.clear();
      while (words >> word) r.args.push_back(word);
    }
    if (line.rfind("    ", 0) == 0 && line.size() > 4 + 64 && line.ends_with(" frames 0-2999")) r.line = line.substr(4);
  }
  return r;
}

// The standard run of 3,000 frames through every phase prints the digest
// the docs publish (the Windows build and the page are checked against the
// same line by their own tests).
TEST_F(HostHeadlessDigest, TheStandardRunGivesThePublishedDigest) {
  const Reference r = publishedReference();
  ASSERT_FALSE(r.args.empty()) << "no command in docs/command-line.md";
  ASSERT_FALSE(r.line.empty()) << "no reference digest in docs/command-line.md";
  const host_test::Outcome o = host_test::runFishtank(r.args);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, r.line + "\n");
}

}  // namespace
