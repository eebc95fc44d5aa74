// The real fishtank binary, run headless: its files, output and exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/intro.h"
#include "assets/art_sheet.h"
#include "assets/messages.h"
#include "assets/palette.h"
#include "host_process.h"
#include "platform/dac.h"
#include "platform/virtual_pc.h"
#include "png_read.h"

namespace {

namespace fs = std::filesystem;

using host_test::Outcome;
using host_test::Png;
using host_test::readFile;
using host_test::readPng;
using host_test::runFishtank;

// Starts the built program through runFishtank and judges it by its exit code, its two output
// streams and the files it leaves. The fixture gives each test a fresh temporary directory and
// removes it afterwards, so captures of different tests can't mix. Two tests also run the same
// program on a virtual PC inside the test process, with an observer that ends the run by throwing
// at a chosen frame; its pixels and clock are the reference for what the binary wrote.
class CliBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body. Without the check, an empty
    // dir_ would turn paths such as dir_ / "a" into paths in the working directory.
    dir_ = host_test::makeTempDir("fishtank-cli");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Keyed by bare file name, so two directories with the same contents compare equal although their
// paths differ and directory_iterator gives no fixed order.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = readFile(e.path());
  return files;
}

TEST_F(CliBinary, CapturesAreTheSameOnEveryRun) {
  const fs::path a = dir_ / "a", b = dir_ / "b";
  fs::create_directory(a);
  fs::create_directory(b);
  for (const fs::path& d : {a, b}) {
    const Outcome o = runFishtank({"--headless", "--frames", "400", "--capture-dir", d.string(), "--capture", "both"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "");
  }
  const auto first = filesIn(a), second = filesIn(b);
  EXPECT_EQ(first.size(), second.size());
  // Compares whole files byte for byte, so anything in a PNG that varies between runs, not just
  // its pixels, fails here.
  EXPECT_TRUE(first == second) << "the same run gave different files";
  // Every frame as the monitor showed it; the raw screen for mode 0x13 frames.
  for (uint64_t n = 0; n < 400; ++n) {
    char name[32];
    // Pads to six digits, so frame 7 is frame-000007.png. The cast makes the argument match %llu
    // wherever uint64_t is another type.
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(n));
    EXPECT_TRUE(first.count(name)) << name;
  }
  // Frames count from 0, so a run of 400 ends with frame 399.
  EXPECT_FALSE(first.count("frame-000400.png"));
  EXPECT_FALSE(first.count("raw-000000.png")) << "frame 0 is still in text mode";
  EXPECT_TRUE(first.count("raw-000399.png"));
  for (const auto& [name, bytes] : first) EXPECT_EQ(name[0] == '.', false) << "a temporary file was left: " << name;

  const Png text = readPng(a / "frame-000000.png");
  // VGA text is 80 columns of 9 dots, which makes 720. The graphics frame below is 320x200 doubled
  // both ways, which makes 640x400.
  EXPECT_EQ(text.width, 720);
  EXPECT_EQ(text.format, PNG_FORMAT_RGB);
  const Png rendered = readPng(a / "frame-000300.png");
  EXPECT_EQ(rendered.width, 640);
  EXPECT_EQ(rendered.height, 400);
  EXPECT_EQ(rendered.format, PNG_FORMAT_RGB);
}

// Captures frame n in this process, straight from the virtual PC.
vpc::FrameImage captureInProcess(uint64_t n) {
  // Asks for frame want only, and ends the run one frame later. frameBegins comes before the frame
  // is scanned, so throwing at f == want would leave image unfilled: for 330 the throw comes at
  // 331.
  struct Grab : vpc::FrameObserver {
    uint64_t want;
    vpc::FrameImage image;
    vpc::Capture frameBegins(vpc::VirtualPc&, uint64_t f) override {
      if (f > want) throw vpc::RunStopped{0};
      return f == want ? vpc::Capture::both : vpc::Capture::none;
    }
    // Copies the image, so it outlives the reference passed in.
    void frameScanned(const vpc::FrameImage& i) override { image = i; }
  } grab;
  grab.want = n;
  vpc::MachineConfig config;
  config.redirectedStdout = [](std::span<const uint8_t>) {};
  vpc::VirtualPc pc(config);
  // The observer is passed by address. grab is declared before pc and so is destroyed after it.
  pc.setObserver(&grab);
  pc.run(app::startProgram);
  return grab.image;
}

TEST_F(CliBinary, RawAndRenderedFilesHoldTheScannedFrame) {
  constexpr uint64_t FRAME = 330;
  // The file names and the range text repeat FRAME's 330 as literals; change them together. The
  // run of 340 frames must stay long enough to include it.
  const Outcome o = runFishtank({"--headless", "--frames", "340", "--capture-dir", dir_.string(), "--capture", "both",
                                 "--capture-range", "330:330"});
  ASSERT_EQ(o.code, 0) << o.err;
  const vpc::FrameImage expected = captureInProcess(FRAME);
  // A text mode frame has no raw screen, so without this the raw checks below would have nothing
  // to compare with.
  ASSERT_TRUE(expected.hasRaw);

  const Png raw = readPng(dir_ / "raw-000330.png");
  EXPECT_EQ(raw.width, 320);
  EXPECT_EQ(raw.height, 200);
  EXPECT_EQ(raw.format, PNG_FORMAT_RGB_COLORMAP);
  // With both ends given for each side, std::equal compares the lengths too, so a short image
  // fails instead of being read past its end.
  EXPECT_TRUE(std::equal(expected.raw.begin(), expected.raw.end(), raw.pixels.begin(), raw.pixels.end()));
  ASSERT_EQ(raw.palette.size(), 768u);
  // 256 colours of three components make 768 values. The file holds them scaled by the DAC's own
  // function, the reference holds them unscaled. Index 7 is reported as entry 2, since 7 / 3 is 2.
  for (size_t i = 0; i < 768; ++i)
    ASSERT_EQ(raw.palette[i], vpc::Dac::scale(expected.rawPalette[i])) << "entry " << i / 3;

  const Png rendered = readPng(dir_ / "frame-000330.png");
  // The loop below indexes the file's pixels by the reference's size, so the size is settled
  // first.
  ASSERT_EQ(rendered.pixels.size(), size_t(640 * 400 * 3));
  for (size_t i = 0; i < expected.rgb.size(); ++i) {
    // Packs three bytes into the 0xRRGGBB form of expected.rgb: 0x12, 0x34, 0x56 become 0x123456.
    // In the message, i = 641 is pixel 1,1.
    const uint32_t got =
        uint32_t(rendered.pixels[3 * i]) << 16 | uint32_t(rendered.pixels[3 * i + 1]) << 8 | rendered.pixels[3 * i + 2];
    ASSERT_EQ(got, expected.rgb[i]) << "pixel " << i % 640 << "," << i / 640;
  }
  // Only the range asked for.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(CliBinary, RefusedDisplayPrintsTheMessageAndExitsOne) {
  const Outcome o = runFishtank({"--headless", "--display-code", "6"});
  EXPECT_EQ(o.code, 1);
  // The table's last byte is left out, as it is not part of the expected output.
  const std::string message(assets::VGA_REQUIRED_MESSAGE.begin(), assets::VGA_REQUIRED_MESSAGE.end() - 1);
  EXPECT_EQ(o.out, message);
  EXPECT_EQ(o.err, "");
}

TEST_F(CliBinary, EscHeldFromTheStartEndsTheShowWhichRunsToTheCredits) {
  // Held from frame 0 for 1000000 frames. There is no --frames limit, so the run ends only when
  // the program itself does.
  const Outcome o = runFishtank({"--headless", "--key", "esc@0+1000000"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("CREDITS"), std::string::npos) << "the farewell goes to the redirected stdout";
}

// --stats headless: one line with the frames run, the virtual time they
// took (the machine's clock at the start of the frame the run stopped at)
// and the wall time, the rate and the peak memory.
TEST_F(CliBinary, HeadlessStatsGiveTheRunsFigures) {
  const Outcome o = runFishtank({"--headless", "--frames", "400", "--stats"});
  ASSERT_EQ(o.code, 0) << o.err;
  struct StopAt400 : vpc::FrameObserver {
    vpc::Capture frameBegins(vpc::VirtualPc&, uint64_t f) override {
      // Thrown as frame 400 begins, after frames 0 to 399 have run, so pc.now() below is the time
      // those 400 frames took.
      if (f == 400) throw vpc::RunStopped{0};
      return vpc::Capture::none;
    }
    void frameScanned(const vpc::FrameImage&) override {}
  } stop;
  vpc::MachineConfig config;
  config.redirectedStdout = [](std::span<const uint8_t>) {};
  vpc::VirtualPc pc(config);
  pc.setObserver(&stop);
  pc.run(app::startProgram);
  char expected[32];
  // The time is compared as text with three decimals, which avoids comparing floating point values
  // parsed back from the output.
  std::snprintf(expected, sizeof expected, "%.3f", double(pc.now()) / double(vpc::UNITS_PER_SECOND));

  unsigned long long frames = 0;
  // Each buffer has one byte more than its scanf width, for the terminator: %31s into 32, %2s into
  // 3.
  char virtualTime[32] = {}, unit[3] = {};
  double wall = 0, rate = 0, realTimes = 0, mib = 0;
  // sscanf stops at the first mismatch and returns the conversions made so far, so 7 means that
  // every figure was read before any is checked.
  ASSERT_EQ(std::sscanf(o.err.c_str(),
                        "fishtank: stats: %llu frames, %31s s of virtual time in %lf %2s of wall time (%lf frames a "
                        "second, %lf times real time); peak memory %lf MiB",
                        &frames, virtualTime, &wall, unit, &rate, &realTimes, &mib),
            7)
      << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_EQ(frames, 400u);
  EXPECT_STREQ(virtualTime, expected);
  EXPECT_GT(rate, 0);
  EXPECT_GT(mib, 1) << "the machine's memory alone is more";
}

TEST_F(CliBinary, ExportArtWritesTheSheetWithThePalette) {
  const fs::path file = dir_ / "sheet.png";
  const Outcome o = runFishtank({"--export-art", file.string()});
  ASSERT_EQ(o.code, 0) << o.err;
  const Png png = readPng(file);
  EXPECT_EQ(png.width, 320);
  EXPECT_EQ(png.height, 158);
  EXPECT_EQ(png.format, PNG_FORMAT_RGB_COLORMAP);
  // The file's pixels are palette indices, so they must equal the sheet's bytes without any colour
  // conversion.
  EXPECT_TRUE(std::equal(assets::ART_SHEET.begin(), assets::ART_SHEET.end(), png.pixels.begin(), png.pixels.end()));
  ASSERT_EQ(png.palette.size(), 768u);
  for (size_t i = 0; i < 768; ++i) ASSERT_EQ(png.palette[i], vpc::Dac::scale(assets::PALETTE[i])) << i;

  // A second export would replace the file: refused unless asked for.
  const Outcome again = runFishtank({"--export-art", file.string()});
  EXPECT_EQ(again.code, 2);
  EXPECT_NE(again.err.find("would overwrite"), std::string::npos) << again.err;
  EXPECT_EQ(runFishtank({"--export-art", file.string(), "--overwrite"}).code, 0);
}

// A capture replaces a file only with --overwrite, and only a file it would
// write: outside the range, or of the other kind, it is no clash.
TEST_F(CliBinary, CapturesReplaceFilesOnlyWhenAsked) {
  const fs::path taken = dir_ / "taken";
  fs::create_directory(taken);
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before the program looks at it.
  std::ofstream(taken / "frame-000010.png") << "keep me";
  // Ends with --capture and no value, so the first argument given to run must be the capture kind.
  const std::vector<std::string> capture = {"--headless",    "--frames",     "20",
                                            "--capture-dir", taken.string(), "--capture"};
  const auto run = [&](std::vector<std::string> more) {
    std::vector<std::string> args = capture;
    args.insert(args.end(), more.begin(), more.end());
    return runFishtank(args);
  };
  // The order of the runs matters. This one comes while frame-000010.png is the only rendered name
  // taken; the 11:19 run adds more. The --overwrite run comes last because it destroys the "keep
  // me" text checked before it.
  const Outcome refused = run({"rendered"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(refused.err, "fishtank: --capture-dir: would overwrite \"" + (taken / "frame-000010.png").string() +
                             "\" (use --overwrite)\n");
  EXPECT_EQ(run({"raw"}).code, 0);
  EXPECT_EQ(run({"rendered", "--capture-range", "11:19"}).code, 0);
  EXPECT_EQ(readFile(taken / "frame-000010.png"), "keep me");
  const Outcome replaced = run({"rendered", "--overwrite"});
  EXPECT_EQ(replaced.code, 0) << replaced.err;
  // The old text would not decode as a PNG, so a width above 0 shows that the file was replaced.
  EXPECT_GT(readPng(taken / "frame-000010.png").width, 0);
}

TEST_F(CliBinary, UnwritableDirectoryIsRefused) {
  // Root writes through permissions; /proc takes no new files from anyone.
  const fs::path locked = geteuid() == 0 ? fs::path("/proc") : dir_ / "locked";
  if (geteuid() != 0) {
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const Outcome o = runFishtank({"--headless", "--frames", "5", "--capture-dir", locked.string(), "--capture", "raw"});
  // Write permission comes back before the checks, so TearDown meets an ordinary directory
  // whatever they find.
  if (geteuid() != 0) fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("--capture-dir: cannot write in"), std::string::npos) << o.err;
}

TEST_F(CliBinary, HelpAndVersion) {
  const Outcome help = runFishtank({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--capture-range"), std::string::npos);
  const Outcome version = runFishtank({"--version"});
  EXPECT_EQ(version.code, 0);
  // The git revision is told when the source is a checkout: twelve hex digits.
  const std::string plain = "fishtank " FISHTANK_VERSION "\n";
  // exists is true for a file as well as a directory, which matters because .git is a file in a
  // linked git worktree.
  if (!fs::exists(fs::path(FISHTANK_SOURCE_DIR) / ".git")) {
    EXPECT_EQ(version.out, plain);
  } else {
    const std::string prefix = "fishtank " FISHTANK_VERSION " (git ";
    // rfind with position 0 tests only the start of the string. It is an ASSERT because substr
    // below throws if the output is shorter than the prefix.
    ASSERT_EQ(version.out.rfind(prefix, 0), 0u) << version.out;
    std::string revision = version.out.substr(prefix.size());
    // Cuts the ending only if exactly 12 characters stand before it. "0123456789ab-modified)\n"
    // has 23, so the shorter ending, which needs 14, leaves it alone and the longer one matches.
    // If neither fits, the size check below fails.
    for (const std::string end : {")\n", "-modified)\n"})
      if (revision.size() == 12 + end.size() && revision.ends_with(end)) revision.resize(12);
    EXPECT_EQ(revision.size(), 12u) << version.out;
    EXPECT_EQ(revision.find_first_not_of("0123456789abcdef"), std::string::npos) << version.out;
  }
}

}  // namespace
