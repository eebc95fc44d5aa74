// The real fishtank binary, run headless: its files, output and exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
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
#include "assets/texts.h"
#include "host/process/about.h"
#include "host/run/dos_output.h"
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

using HostCliBinary = host_test::TempDirTest;

std::map<std::string, std::string> filesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = readFile(e.path());
  return files;
}

TEST_F(HostCliBinary, CapturesAreTheSameOnEveryRun) {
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
  EXPECT_TRUE(first == second) << "the same run gave different files";
  // Every frame as the monitor showed it; the raw screen for mode 0x13 frames.
  for (uint64_t n = 0; n < 400; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(n));
    EXPECT_TRUE(first.count(name)) << name;
  }
  EXPECT_FALSE(first.count("frame-000400.png"));
  EXPECT_FALSE(first.count("raw-000000.png")) << "frame 0 is still in text mode";
  EXPECT_TRUE(first.count("raw-000399.png"));
  for (const auto& [name, bytes] : first) EXPECT_EQ(name[0] == '.', false) << "a temporary file was left: " << name;

  const Png text = readPng(a / "frame-000000.png");
  EXPECT_EQ(text.width, 720);
  EXPECT_EQ(text.format, PNG_FORMAT_RGB);
  const Png rendered = readPng(a / "frame-000300.png");
  EXPECT_EQ(rendered.width, 640);
  EXPECT_EQ(rendered.height, 400);
  EXPECT_EQ(rendered.format, PNG_FORMAT_RGB);
}

// Captures frame n in this process, straight from the virtual PC.
vpc::FrameImage captureInProcess(uint64_t n) {
  struct Grab : vpc::FrameObserver {
    uint64_t want;
    vpc::FrameImage image;
    vpc::Capture frameBegins(vpc::VirtualPc&, uint64_t f) override {
      if (f > want) throw vpc::RunStopped{0};
      return f == want ? vpc::Capture::both : vpc::Capture::none;
    }
    void frameScanned(const vpc::FrameImage& i) override { image = i; }
  } grab;
  grab.want = n;
  vpc::MachineConfig config;
  config.redirectedStdout = [](std::span<const uint8_t>) {};
  vpc::VirtualPc pc(config);
  pc.setObserver(&grab);
  pc.run(app::startProgram);
  return grab.image;
}

TEST_F(HostCliBinary, RawAndRenderedFilesHoldTheScannedFrame) {
  constexpr uint64_t FRAME = 330;
  const Outcome o = runFishtank({"--headless", "--frames", "340", "--capture-dir", dir_.string(), "--capture", "both",
                                 "--capture-range", "330:330"});
  ASSERT_EQ(o.code, 0) << o.err;
  const vpc::FrameImage expected = captureInProcess(FRAME);
  ASSERT_TRUE(expected.hasRaw);

  const Png raw = readPng(dir_ / "raw-000330.png");
  EXPECT_EQ(raw.width, 320);
  EXPECT_EQ(raw.height, 200);
  EXPECT_EQ(raw.format, PNG_FORMAT_RGB_COLORMAP);
  EXPECT_TRUE(std::equal(expected.raw.begin(), expected.raw.end(), raw.pixels.begin(), raw.pixels.end()));
  ASSERT_EQ(raw.palette.size(), 768u);
  for (size_t i = 0; i < 768; ++i)
    ASSERT_EQ(raw.palette[i], vpc::scaleDacValue(expected.rawPalette[i])) << "entry " << i / 3;

  const Png rendered = readPng(dir_ / "frame-000330.png");
  ASSERT_EQ(rendered.pixels.size(), size_t(640 * 400 * 3));
  for (size_t i = 0; i < expected.rgb.size(); ++i) {
    const uint32_t got =
        uint32_t(rendered.pixels[3 * i]) << 16 | uint32_t(rendered.pixels[3 * i + 1]) << 8 | rendered.pixels[3 * i + 2];
    ASSERT_EQ(got, expected.rgb[i]) << "pixel " << i % 640 << "," << i / 640;
  }
  // Only the range asked for.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// Runs the binary with stdout on a terminal: a pseudo-terminal in raw mode,
// so that what fishtank writes arrives as written.
Outcome runOnTerminal(const std::vector<std::string>& args, const fs::path& errFile) {
  Outcome o;
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return o;
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw{};
  tcgetattr(terminal, &raw);
  cfmakeraw(&raw);
  tcsetattr(terminal, TCSANOW, &raw);
  std::vector<std::string> argv = {FISHTANK_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  host::Command command{argv};
  command.streams = {host::Stream::null(), host::Stream::descriptor(terminal), host::Stream::toFile(errFile)};
  host::Subprocess child(command);
  close(terminal);
  // Until the child has closed its end (a read then fails) or a minute passed.
  char buffer[4096];
  pollfd ready{master, POLLIN, 0};
  while (poll(&ready, 1, 60'000) > 0) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    o.out.append(buffer, size_t(n));
  }
  close(master);
  o.code = child.wait().shellCode();
  o.err = readFile(errFile);
  return o;
}

// The lit pixels of a captured frame.
size_t litPixels(const Png& png) {
  size_t lit = 0;
  for (size_t i = 0; i + 2 < png.pixels.size(); i += 3)
    lit += (png.pixels[i] | png.pixels[i + 1] | png.pixels[i + 2]) != 0;
  return lit;
}

// DOS output goes to the virtual screen whenever someone sees it (here: the
// captured frames), else to stdout as UTF-8 text, on a terminal and into a
// file or pipe alike; --dos-output raw gives DOS's own bytes.
TEST_F(HostCliBinary, DosOutputGoesWhereItCanBeSeen) {
  const std::string refused(assets::VGA_REQUIRED_MESSAGE.begin(), assets::VGA_REQUIRED_MESSAGE.end() - 1);
  const std::string credits(assets::FAREWELL_MESSAGE.begin(), assets::FAREWELL_MESSAGE.end() - 1);
  const std::vector<std::string> show = {"--headless", "--key", "esc@0+1000000"};
  // The credits are complete by frame 899, on the screen if they went there.
  std::vector<std::string> captured = show;
  captured.insert(captured.end(), {"--frames", "900", "--capture-dir", dir_.string(), "--capture", "rendered",
                                   "--capture-range", "899:899"});
  std::vector<std::string> capturedToStdout = captured;
  capturedToStdout.insert(capturedToStdout.end(), {"--dos-output", "stdout"});
  std::vector<std::string> raw = show;
  raw.insert(raw.end(), {"--dos-output", "raw"});
  const auto asText = [](const std::string& bytes) {
    return host::DosText().convert({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  };
  struct Case {
    std::vector<std::string> args;
    bool terminal;
    int code;
    std::vector<std::string> out;  // the whole of stdout, or (on a terminal) pieces of it
    bool creditsOnScreen;
  };
  const std::vector<Case> cases = {
      {{"--headless", "--display-code", "6"}, false, 1, {asText(refused)}, false},
      {{"--headless", "--display-code", "6"}, true, 1, {"\nYou need a VGA card to run this piece of code.\n"}, false},
      {show, false, 0, {asText(credits)}, false},
      {raw, false, 0, {credits}, false},
      {show,
       true,
       0,
       {"[ CREDITS AS FOLLOWS ]\nPerformed by \u2666 KORVANETH QX \u2666 for  THE TALOMIR BBS\u203c\n",
        "\n\nDial into THE TALOMIR BBS at -\n", "seeya there\u203c.\n"},
       false},
      {captured, false, 0, {""}, true},
      {capturedToStdout, false, 0, {asText(credits)}, false},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line.append(" ").append(a);
    const Outcome o = c.terminal ? runOnTerminal(c.args, dir_ / "stderr.txt") : runFishtank(c.args);
    EXPECT_EQ(o.code, c.code) << line << "\n" << o.err;
    EXPECT_EQ(o.err, "") << line;
    if (c.terminal) {
      for (const std::string& piece : c.out) EXPECT_NE(o.out.find(piece), std::string::npos) << line << "\n" << o.out;
      EXPECT_EQ(o.out.find('\r'), std::string::npos) << line;
      EXPECT_EQ(o.out.rfind(c.out.front(), 0), 0u) << line << "\n" << o.out;
    } else {
      EXPECT_EQ(o.out, c.out.front()) << line;
    }
    const fs::path frame = dir_ / "frame-000899.png";
    if (fs::exists(frame)) {
      // The cursor alone lights a few dozen pixels; the credits thousands.
      EXPECT_EQ(litPixels(readPng(frame)) > 5000, c.creditsOnScreen) << line;
      fs::remove(frame);
    }
  }
}

// --stats headless: one line with the frames run, the virtual time they
// took (the machine's clock at the start of the frame the run stopped at)
// and the wall time, the rate and the peak memory.
TEST_F(HostCliBinary, HeadlessStatsGiveTheRunsFigures) {
  const Outcome o = runFishtank({"--headless", "--frames", "400", "--stats"});
  ASSERT_EQ(o.code, 0) << o.err;
  struct StopAt400 : vpc::FrameObserver {
    vpc::Capture frameBegins(vpc::VirtualPc&, uint64_t f) override {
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
  std::snprintf(expected, sizeof expected, "%.3f", double(pc.now()) / double(vpc::UNITS_PER_SECOND));

  unsigned long long frames = 0;
  char virtualTime[32] = {}, unit[3] = {};
  double wall = 0, rate = 0, realTimes = 0, mib = 0;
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

// A headless run holds the program's last screen as --exit-at-end says; one
// that captures or records holds it 5 seconds unless told otherwise, so that
// what it writes shows the end; a frame limit that comes first still ends it.
TEST_F(HostCliBinary, HeadlessRunsHoldTheFinalScreen) {
  // The program refuses display code 6 and ends in its first frame.
  const auto virtualSeconds = [](const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--headless", "--display-code", "6", "--stats"};
    args.insert(args.end(), extra.begin(), extra.end());
    const Outcome o = runFishtank(args);
    EXPECT_EQ(o.code, 1) << o.err;  // the program's own code, held or not
    unsigned long long frames = 0;
    double seconds = -1;
    EXPECT_EQ(std::sscanf(o.err.c_str(), "fishtank: stats: %llu frames, %lf s", &frames, &seconds), 2) << o.err;
    return std::pair{frames, seconds};
  };
  const double ended = virtualSeconds({}).second;
  const std::vector<std::string> captured = {"--capture-dir",   dir_.string(), "--capture",  "raw",
                                             "--capture-range", "0:0",         "--overwrite"};
  struct Case {
    std::vector<std::string> args;
    double held;
  };
  std::vector<Case> cases = {
      {{"--exit-at-end=2"}, 2},
      {{"--exit-at-end"}, 5},
      {captured, 5},
      {captured, 0},
      {{"--frames", "100", "--exit-at-end=1"}, 1},
  };
  cases[3].args.push_back("--exit-at-end=0");
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line.append(" ").append(a);
    // Held to the first frame that starts at or after the hold's end.
    EXPECT_NEAR(virtualSeconds(c.args).second - ended, c.held, 0.02) << line;
  }
  EXPECT_EQ(virtualSeconds({"--frames", "30", "--exit-at-end=1"}).first, 30u);
}

TEST_F(HostCliBinary, ExportArtWritesTheSheetWithThePalette) {
  const fs::path file = dir_ / "sheet.png";
  const Outcome o = runFishtank({"--export-art", file.string()});
  ASSERT_EQ(o.code, 0) << o.err;
  const Png png = readPng(file);
  EXPECT_EQ(png.width, 320);
  EXPECT_EQ(png.height, 158);
  EXPECT_EQ(png.format, PNG_FORMAT_RGB_COLORMAP);
  EXPECT_TRUE(std::equal(assets::ART_SHEET.begin(), assets::ART_SHEET.end(), png.pixels.begin(), png.pixels.end()));
  ASSERT_EQ(png.palette.size(), 768u);
  for (size_t i = 0; i < 768; ++i) ASSERT_EQ(png.palette[i], vpc::scaleDacValue(assets::PALETTE[i])) << i;

  // A second export would replace the file: refused unless asked for.
  const Outcome again = runFishtank({"--export-art", file.string()});
  EXPECT_EQ(again.code, 2);
  EXPECT_NE(again.err.find("would overwrite"), std::string::npos) << again.err;
  EXPECT_EQ(runFishtank({"--export-art", file.string(), "--overwrite"}).code, 0);
}

// A capture replaces a file only with --overwrite, and only a file it would
// write: outside the range, or of the other kind, it is no clash.
TEST_F(HostCliBinary, CapturesReplaceFilesOnlyWhenAsked) {
  const fs::path taken = dir_ / "taken";
  fs::create_directory(taken);
  std::ofstream(taken / "frame-000010.png") << "keep me";
  const std::vector<std::string> capture = {"--headless",    "--frames",     "20",
                                            "--capture-dir", taken.string(), "--capture"};
  const auto run = [&](std::vector<std::string> more) {
    std::vector<std::string> args = capture;
    args.insert(args.end(), more.begin(), more.end());
    return runFishtank(args);
  };
  const Outcome refused = run({"rendered"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(refused.err, "fishtank: --capture-dir: would overwrite \"" + (taken / "frame-000010.png").string() +
                             "\" (use --overwrite)\n");
  EXPECT_EQ(run({"raw"}).code, 0);
  EXPECT_EQ(run({"rendered", "--capture-range", "11:19"}).code, 0);
  EXPECT_EQ(readFile(taken / "frame-000010.png"), "keep me");
  const Outcome replaced = run({"rendered", "--overwrite"});
  EXPECT_EQ(replaced.code, 0) << replaced.err;
  EXPECT_GT(readPng(taken / "frame-000010.png").width, 0);
}

TEST_F(HostCliBinary, UnwritableDirectoryIsRefused) {
  // Root writes through permissions; /proc takes no new files from anyone.
  const fs::path locked = geteuid() == 0 ? fs::path("/proc") : dir_ / "locked";
  if (geteuid() != 0) {
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const Outcome o = runFishtank({"--headless", "--frames", "5", "--capture-dir", locked.string(), "--capture", "raw"});
  if (geteuid() != 0) fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("--capture-dir: cannot write in"), std::string::npos) << o.err;
}

// The settings file where the environment puts it, read by the program
// itself: its frames end a headless run, a bad line is refused naming the
// file and the line, --no-config leaves it alone.
TEST_F(HostCliBinary, TheSettingsFileIsReadWhereTheEnvironmentPutsIt) {
  struct Case {
    std::string where;  // "xdg" for XDG_CONFIG_HOME, "home" for HOME/.config
    std::string text;
    std::vector<std::string> args;
    int code;
    std::string err;  // the start of stderr
  };
  const std::vector<Case> cases = {
      {"xdg", "frames=30\n", {"--headless", "--stats"}, 0, "fishtank: stats: 30 frames"},
      {"home", "# kept\nframes=12\n", {"--headless", "--stats"}, 0, "fishtank: stats: 12 frames"},
      {"xdg", "frames=30\n", {"--headless", "--stats", "--frames", "7"}, 0, "fishtank: stats: 7 frames"},
      {"xdg", "scanlines\nframes=zero\n", {"--headless"}, 2, "fishtank: CONFIG:2: --frames: not a number: \"zero\""},
      {"xdg",
       "frames=zero\n",
       {"--headless", "--no-config", "--frames", "4", "--stats"},
       0,
       "fishtank: stats: 4 frames"},
      {"dir", "", {"--headless", "--frames", "4"}, 2, "fishtank: cannot read the settings file \"CONFIG\": "},
  };
  for (const Case& c : cases) {
    const fs::path home = dir_ / "home", xdg = dir_ / "xdg";
    fs::remove_all(home);
    fs::remove_all(xdg);
    const fs::path config = (c.where == "home" ? home / ".config" : xdg) / "fishtank" / "fishtank.conf";
    fs::create_directories(config.parent_path());
    if (c.where == "dir")
      fs::create_directory(config);
    else
      std::ofstream(config) << c.text;
    std::vector<std::string> env = {"HOME=" + home.string()};
    env.push_back(c.where == "home" ? "XDG_CONFIG_HOME=" : "XDG_CONFIG_HOME=" + xdg.string());
    const Outcome o = runFishtank(c.args, env);
    EXPECT_EQ(o.code, c.code) << c.text << o.err;
    std::string expected = c.err;
    if (const size_t at = expected.find("CONFIG"); at != std::string::npos) expected.replace(at, 6, config.string());
    EXPECT_EQ(o.err.substr(0, expected.size()), expected) << c.text;
  }
}

TEST_F(HostCliBinary, HelpAndVersion) {
  const Outcome help = runFishtank({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--capture-range"), std::string::npos);
  const Outcome version = runFishtank({"--version"});
  EXPECT_EQ(version.code, 0);
  // Two lines: the name and version, then the copyright line of LICENSE
  // and the licence by name.
  const size_t end = version.out.find('\n');
  ASSERT_NE(end, std::string::npos) << version.out;
  const std::string first = version.out.substr(0, end), second = version.out.substr(end + 1);
  const std::string licence = host_test::readFile(FISHTANK_SOURCE_DIR "/LICENSE");
  ASSERT_EQ(licence.rfind("MIT License\n\nCopyright (c) ", 0), 0u) << licence.substr(0, 80);
  const std::string copyright = licence.substr(13, licence.find('\n', 13) - 13);
  EXPECT_EQ(second, copyright + "; released under the MIT licence.\n");
  // The git revision is told when the source is a checkout: twelve hex digits.
  const std::string plain = "fishtank " + std::string(host::version());
  if (!fs::exists(fs::path(FISHTANK_SOURCE_DIR) / ".git")) {
    EXPECT_EQ(first, plain);
  } else {
    const std::string prefix = plain + " (git ";
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << version.out;
    std::string revision = first.substr(prefix.size());
    for (const std::string tail : {")", "-modified)"})
      if (revision.size() == 12 + tail.size() && revision.ends_with(tail)) revision.resize(12);
    EXPECT_EQ(revision.size(), 12u) << version.out;
    EXPECT_EQ(revision.find_first_not_of("0123456789abcdef"), std::string::npos) << version.out;
  }
}

}  // namespace
