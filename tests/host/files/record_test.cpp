// Recordings through the real ffmpeg: every frame at 70.086 frames a second,
// 4:3, in each container, in the VGA's colours, and still playable when the
// run is interrupted; GIFs at the show's speed with every colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/files/recorder.h"
#include "host_process.h"
#include "png_read.h"

namespace {

namespace fs = std::filesystem;

using Probe = std::map<std::string, std::string>;

// ffprobe's view of the video stream: counted packets, size, rate.
Probe probe(const fs::path& file) {
  const auto [code, out] =
      host_test::runToEnd({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                           "stream=codec_name,width,height,avg_frame_rate,nb_read_packets,color_space,color_primaries,"
                           "color_transfer,color_range:format=duration",
                           "-of", "default=nw=1", file.string()});
  Probe p;
  if (code != 0) return p;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (const size_t eq = line.find('='); eq != std::string::npos) p[line.substr(0, eq)] = line.substr(eq + 1);
  return p;
}

double fraction(const std::string& text) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return std::atof(text.c_str());
  const double d = std::atof(text.c_str() + slash + 1);
  return d == 0 ? 0 : std::atof(text.substr(0, slash).c_str()) / d;
}

class HostFilesRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    if (host::findOnPath("ffmpeg").empty() || host::findOnPath("ffprobe").empty())
      GTEST_SKIP() << "ffmpeg is not installed";
    dir_ = host_test::makeTempDir("fishtank-record");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

// Two seconds in each container: every frame, at the exact rate, 4:3, and
// the file says how its colours are coded.
TEST_F(HostFilesRecord, EveryFrameInEachContainer) {
  constexpr int FRAMES = 141;  // 2.012 s at 25,175,000 / 359,200 frames a second
  const struct {
    const char* name;
    const char* codec;
  } containers[] = {{"show.mp4", "h264"}, {"show.mkv", "h264"}, {"show.webm", "vp9"}};
  for (const auto& [name, codec] : containers) {
    const fs::path video = dir_ / name;
    host_test::Process run(
        {FISHTANK_BINARY, "--headless", "--frames", std::to_string(FRAMES), "--record", video.string()});
    ASSERT_EQ(run.wait(), 0) << run.err();
    const Probe p = probe(video);
    const auto field = [&p](const char* key) { return p.count(key) ? p.at(key) : ""; };
    EXPECT_EQ(field("codec_name"), codec) << name;
    EXPECT_EQ(field("nb_read_packets"), std::to_string(FRAMES)) << name;
    EXPECT_EQ(field("width"), "1280") << name;
    EXPECT_EQ(field("height"), "960") << name;
    EXPECT_NEAR(fraction(field("avg_frame_rate")), 25175000.0 / 359200.0, 0.001) << name;
    EXPECT_NEAR(std::atof(field("duration").c_str()), FRAMES * 359200.0 / 25175000.0, 0.02) << name;
    EXPECT_EQ(field("color_space"), "bt709") << name;
    EXPECT_EQ(field("color_primaries"), "bt709") << name;
    EXPECT_EQ(field("color_transfer"), "bt709") << name;
    EXPECT_EQ(field("color_range"), "tv") << name;
    for (const auto& e : fs::directory_iterator(dir_))
      EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
  }
}

// Lossless, each container decodes to exactly the rendered capture's pixels,
// frame for frame, at the picture's own size and at twice it (each pixel a
// block of 2x2). The frames after the first are all of mode 0x13.
TEST_F(HostFilesRecord, LosslessDecodesToTheCapturedPixels) {
  constexpr int FRAMES = 12;
  const fs::path captures = dir_ / "captures";
  fs::create_directory(captures);
  const struct {
    const char* name;
    const char* codec;
  } containers[] = {{"exact.mkv", "ffv1"}, {"exact.mp4", "h264"}, {"exact.webm", "vp9"}};
  for (const int scale : {1, 2}) {
    const std::string size = std::to_string(640 * scale) + "x" + std::to_string(400 * scale);
    for (const auto& [name, codec] : containers) {
      const fs::path video = dir_ / name;
      fs::remove(video);
      host_test::Process run({FISHTANK_BINARY, "--headless", "--frames", std::to_string(FRAMES), "--record",
                              video.string(), "--record-quality", "lossless", "--record-size", size, "--capture",
                              "rendered", "--capture-dir", captures.string(), "--overwrite"});
      ASSERT_EQ(run.wait(), 0) << run.err();
      EXPECT_EQ(probe(video)["codec_name"], codec) << name;
      const auto [code, decoded] = host_test::runToEnd(
          {"ffmpeg", "-v", "error", "-i", video.string(), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
      ASSERT_EQ(code, 0) << name;
      const size_t frameBytes = size_t(640 * scale) * size_t(400 * scale) * 3;
      ASSERT_EQ(decoded.size(), frameBytes * FRAMES) << name << " at " << size;
      for (int n = 1; n < FRAMES; ++n) {
        char file[32];
        std::snprintf(file, sizeof file, "frame-%06d.png", n);
        const host_test::Png png = host_test::readPng(captures / file);
        ASSERT_EQ(png.width, 640);
        size_t differing = 0;
        for (int y = 0; y < 400 * scale; ++y)
          for (int x = 0; x < 640 * scale; ++x)
            for (int c = 0; c < 3; ++c) {
              const uint8_t got =
                  uint8_t(decoded[frameBytes * size_t(n) + (size_t(y) * 640 * scale + size_t(x)) * 3 + c]);
              differing += got != png.pixels[(size_t(y / scale) * 640 + size_t(x / scale)) * 3 + c];
            }
        EXPECT_EQ(differing, 0u) << name << " at " << size << ", frame " << n;
      }
    }
  }
}

// The credits in a GIF of the default size (640x480) are the captured text
// area with each character's ninth column left out, which is blank or the
// eighth again: every column of every glyph stays, where nearest pixel
// would drop one column in nine ("CRED]TS"). Display frame 1300 is the
// GIF's frame 650.
TEST_F(HostFilesRecord, TheDefaultGifKeepsEveryColumnOfTheCredits) {
  const fs::path gif = dir_ / "credits.gif";
  host_test::Process run({FISHTANK_BINARY, "--headless", "--frames", "1302", "--key", "esc@400", "--record",
                          gif.string(), "--capture", "rendered", "--capture-dir", dir_.string(), "--capture-range",
                          "1300:1300"});
  ASSERT_EQ(run.wait(), 0) << run.err();
  const host_test::Png text = host_test::readPng(dir_ / "frame-001300.png");
  ASSERT_EQ(text.width, 720) << "frame 1300 is in text mode";
  const auto [code, decoded] =
      host_test::runToEnd({"ffmpeg", "-v", "error", "-i", gif.string(), "-fps_mode", "passthrough", "-vf",
                           "select=eq(n\\,650)", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  ASSERT_EQ(code, 0);
  ASSERT_EQ(decoded.size(), size_t(640 * 480 * 3));
  size_t differing = 0, ink = 0;
  for (int y = 0; y < 480; ++y) {
    const int row = (2 * y + 1) * 400 / 960;
    for (int x = 0; x < 640; ++x) {
      const int column = x / 8 * 9 + x % 8;
      for (int c = 0; c < 3; ++c) {
        const uint8_t want = text.pixels[(size_t(row) * 720 + size_t(column)) * 3 + size_t(c)];
        differing += uint8_t(decoded[(size_t(y) * 640 + size_t(x)) * 3 + size_t(c)]) != want;
        ink += c == 0 && want > 100;
      }
    }
  }
  EXPECT_GT(ink, 5000u) << "the frame shows the credits";
  EXPECT_EQ(differing, 0u);
}

// --record-rate 60: 60.000 frames a second, and refresh k, k/60 s after
// the first frame's end, shows the display frame on the screen then: frame
// floor(k / 60 / period); with --record-blend the mix of it and the next,
// weighted by the rest. Lossless at the display's size, so each decoded
// frame can be compared with the captures. Frames after the first are all
// of mode 0x13, 359,200 dots at 25.175 MHz.
TEST_F(HostFilesRecord, AtAnotherRateEachFrameIsTheOneOnTheScreenThen) {
  constexpr int FRAMES = 40;
  constexpr uint64_t DOT_HZ = 25'175'000, DOTS = 359'200, RATE = 60;
  // Refreshes before the last frame's time is up, 40 periods after the first's end.
  constexpr uint64_t REFRESHES = (FRAMES * DOTS * RATE + DOT_HZ - 1) / DOT_HZ;
  const fs::path captures = dir_ / "captures";
  fs::create_directory(captures);
  for (const bool blend : {false, true}) {
    const fs::path video = dir_ / "rate.mkv";
    std::vector<std::string> args = {FISHTANK_BINARY, "--headless",   "--frames",         std::to_string(FRAMES),
                                     "--record",      video.string(), "--record-quality", "lossless",
                                     "--record-size", "640x400",      "--record-rate",    std::to_string(RATE),
                                     "--capture",     "rendered",     "--capture-dir",    captures.string(),
                                     "--overwrite"};
    if (blend) args.push_back("--record-blend");
    host_test::Process run(args);
    ASSERT_EQ(run.wait(), 0) << run.err();
    Probe p = probe(video);
    EXPECT_EQ(p["avg_frame_rate"], "60/1");
    EXPECT_EQ(p["nb_read_packets"], std::to_string(REFRESHES));
    EXPECT_NEAR(std::atof(p["duration"].c_str()), double(REFRESHES) / RATE, 0.002);
    const auto [code, decoded] = host_test::runToEnd(
        {"ffmpeg", "-v", "error", "-i", video.string(), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(code, 0);
    constexpr size_t FRAME_BYTES = 640 * 400 * 3;
    ASSERT_EQ(decoded.size(), FRAME_BYTES * REFRESHES);
    std::vector<host_test::Png> frames;
    for (int n = 0; n < FRAMES; ++n) {
      char file[32];
      std::snprintf(file, sizeof file, "frame-%06d.png", n);
      frames.push_back(host_test::readPng(captures / file));
    }
    for (uint64_t k = 0; k < REFRESHES; ++k) {
      const uint64_t j = k * DOT_HZ / (RATE * DOTS);
      const double w = double(k * DOT_HZ % (RATE * DOTS)) / double(RATE * DOTS);
      if (j == 0) continue;  // frame 0 is in text mode, 720 wide
      const bool mixed = blend && j + 1 < FRAMES;
      size_t differing = 0;
      for (size_t i = 0; i < FRAME_BYTES; ++i) {
        const double want = mixed ? (1 - w) * frames[j].pixels[i] + w * frames[j + 1].pixels[i] : frames[j].pixels[i];
        differing += std::abs(double(uint8_t(decoded[FRAME_BYTES * k + i])) - want) > 1.0;
      }
      EXPECT_EQ(differing, 0u) << (blend ? "blended, " : "") << "refresh " << k << ": frame " << j << " and " << w
                               << " of the next";
    }
  }
}

// Ctrl+C in the middle of a run: the video is finished and plays.
TEST_F(HostFilesRecord, InterruptedRecordingStillPlays) {
  for (const char* name : {"cut.mp4", "cut.mkv"}) {
    const fs::path video = dir_ / name;
    host_test::Process run({FISHTANK_BINARY, "--headless", "--record", video.string()});
    ASSERT_TRUE(run.started());
    // Until ffmpeg has written a good part of the file under its working name.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    uintmax_t written = 0;
    while (written < 200'000 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().rfind(std::string(".") + name, 0) == 0) written = e.file_size();
    }
    run.signal(SIGINT);
    EXPECT_EQ(run.wait(), 130) << run.err();
    const Probe p = probe(video);
    ASSERT_TRUE(p.count("nb_read_packets")) << name << " does not play";
    EXPECT_GT(std::atoi(p.at("nb_read_packets").c_str()), 10) << name;
    EXPECT_EQ(p.at("width"), "1280");
  }
}

// A frame of the aquarium as ffmpeg decodes it shows the colours the monitor
// showed: the sky, the water and the red ink of the scroller, each measured
// in the middle of areas of its colour, where neither the codec's blocks nor
// the halved colour resolution reach.
TEST_F(HostFilesRecord, DecodedFramesShowTheVgaColours) {
  constexpr int FRAME = 600;                // the scroller's red letters are on the water
  constexpr int WIDTH = 640, HEIGHT = 480;  // smaller than by default, for speed
  constexpr int R = 3;                      // uniform (2R+1)x(2R+1) neighbourhoods, in display pixels
  const struct {
    const char* what;
    uint32_t rgb;
  } colours[] = {{"sky", 0x306100}, {"water", 0x00004D}, {"red ink", 0xFF0000}};
  const std::string frame = std::to_string(FRAME);
  for (const char* name : {"colours.mp4", "colours.webm"}) {
    const fs::path video = dir_ / name;
    host_test::Process run({FISHTANK_BINARY, "--headless", "--frames", std::to_string(FRAME + 1), "--record",
                            video.string(), "--record-size", "640x480", "--capture", "rendered", "--capture-dir",
                            dir_.string(), "--capture-range", frame + ":" + frame, "--overwrite"});
    ASSERT_EQ(run.wait(), 0) << run.err();
    const host_test::Png shown = host_test::readPng(dir_ / ("frame-000" + frame + ".png"));
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 400);
    const auto [code, decoded] =
        host_test::runToEnd({"ffmpeg", "-v", "error", "-i", video.string(), "-vf", "select=eq(n\\," + frame + ")",
                             "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(code, 0);
    ASSERT_EQ(decoded.size(), size_t(WIDTH) * HEIGHT * 3) << name;
    const auto shownAt = [&shown](int x, int y) {
      const uint8_t* p = &shown.pixels[(size_t(y) * shown.width + x) * 3];
      return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    for (const auto& [what, rgb] : colours) {
      std::array<std::vector<int>, 3> channels;
      for (int y = R; y + R < shown.height; ++y)
        for (int x = R; x + R < shown.width; ++x) {
          bool uniform = true;
          for (int dy = -R; dy <= R && uniform; ++dy)
            for (int dx = -R; dx <= R && uniform; ++dx) uniform = shownAt(x + dx, y + dy) == rgb;
          if (!uniform) continue;
          // The centre of the display pixel in the scaled picture.
          const size_t row = size_t((2 * y + 1) * HEIGHT / (2 * shown.height));
          const size_t column = size_t((2 * x + 1) * WIDTH / (2 * shown.width));
          for (int c = 0; c < 3; ++c) channels[c].push_back(uint8_t(decoded[(row * WIDTH + column) * 3 + c]));
        }
      ASSERT_GE(channels[0].size(), 100u) << "no " << what << " in frame " << FRAME;
      for (int c = 0; c < 3; ++c) {
        std::vector<int>& v = channels[c];
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        const int expected = int(rgb >> (16 - 8 * c) & 0xFF);
        EXPECT_NEAR(v[v.size() / 2], expected, 3) << name << ": the " << what << ", channel "
                                                  << "RGB"[c];
      }
    }
  }
}

// A GIF takes every second frame, each shown for 2 or 3 hundredths of a
// second so that the running total stays on the show's clock, and keeps
// every pixel's colour: each decoded frame is the captured frame with its
// pixels repeated or left out. Both with one colour table for the file (a
// run with an end, whose colours are looked at first) and with a table for
// each frame (a run that Ctrl+C ends).
TEST_F(HostFilesRecord, GifPlaysAtTheShowsSpeedAndKeepsEveryColour) {
  constexpr int WIDTH = 320, HEIGHT = 240;  // columns and rows left out, and some rows repeated
  constexpr int LAST = 300;                 // the last frame captured
  for (const bool interrupted : {false, true}) {
    const fs::path captures = dir_ / (interrupted ? "interrupted" : "ended");
    fs::create_directory(captures);
    const fs::path gif = captures / "show.gif";
    std::vector<std::string> args = {FISHTANK_BINARY,   "--headless",      "--record",
                                     gif.string(),      "--record-size",   "320x240",
                                     "--capture",       "rendered",        "--capture-dir",
                                     captures.string(), "--capture-range", "0:" + std::to_string(LAST)};
    if (!interrupted) args.insert(args.end(), {"--frames", std::to_string(LAST + 1)});
    host_test::Process run(args);
    ASSERT_TRUE(run.started());
    if (interrupted) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
      while (!fs::exists(captures / ("frame-000" + std::to_string(LAST) + ".png")) &&
             std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      run.signal(SIGINT);
    }
    ASSERT_EQ(run.wait(), interrupted ? 130 : 0) << run.err();

    const auto [probed, packets] =
        host_test::runToEnd({"ffprobe", "-v", "error", "-show_entries", "packet=pts", "-of", "csv=p=0", gif.string()});
    ASSERT_EQ(probed, 0);
    std::vector<long> pts;
    std::istringstream lines(packets);
    for (std::string line; std::getline(lines, line);) pts.push_back(std::atol(line.c_str()));
    ASSERT_GE(pts.size(), size_t(LAST / 2)) << "every second frame";
    if (!interrupted) {
      EXPECT_EQ(pts.size(), size_t(LAST / 2 + 1));
    }
    for (size_t k = 0; k < pts.size(); ++k) {
      // Frame k starts at display frame 2k: 2k * 359,200 / 25,175,000 s,
      // in hundredths, rounded.
      const long exact = long((2 * uint64_t(k) * 359200 * 100 * 2 + 25175000) / (2 * 25175000));
      ASSERT_EQ(pts[k], exact) << "frame " << k;
      if (k > 0) {
        EXPECT_TRUE(pts[k] - pts[k - 1] == 2 || pts[k] - pts[k - 1] == 3) << "frame " << k;
      }
    }

    const auto [decodedOk, decoded] = host_test::runToEnd({"ffmpeg", "-v", "error", "-i", gif.string(), "-fps_mode",
                                                           "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(decodedOk, 0);
    const size_t frameBytes = size_t(WIDTH) * HEIGHT * 3;
    ASSERT_EQ(decoded.size(), pts.size() * frameBytes);
    for (size_t k = 0; 2 * k <= size_t(LAST) && k < pts.size(); ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%06zu.png", 2 * k);
      const host_test::Png shown = host_test::readPng(captures / name);
      ASSERT_GT(shown.width, 0) << name;
      int wrong = 0;
      for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
          const int sx = (2 * x + 1) * shown.width / (2 * WIDTH), sy = (2 * y + 1) * shown.height / (2 * HEIGHT);
          const char* got = decoded.data() + k * frameBytes + (size_t(y) * WIDTH + x) * 3;
          const uint8_t* want = &shown.pixels[(size_t(sy) * shown.width + sx) * 3];
          wrong += std::memcmp(got, want, 3) != 0;
        }
      ASSERT_EQ(wrong, 0) << (interrupted ? "a table a frame" : "one table") << ": pixels of GIF frame " << k
                          << " not as in " << name;
    }
  }
}

TEST(HostFilesRecordArguments, FfmpegIsToldTheExactRateAndTheFormat) {
  const std::vector<std::string> mkv = host::ffmpegArguments("mkv", {1280, 960}, true);
  auto after = [&mkv](const std::string& option) {
    for (size_t i = 0; i + 1 < mkv.size(); ++i)
      if (mkv[i] == option) return mkv[i + 1];
    return std::string();
  };
  EXPECT_EQ(mkv.front(), "ffmpeg");
  EXPECT_EQ(after("-framerate"), "25175000/359200");
  EXPECT_EQ(after("-i"), "pipe:0");
  EXPECT_EQ(after("-f"), "bmp_pipe") << "the input's format comes first";
  EXPECT_EQ(mkv[mkv.size() - 2], "matroska");
  EXPECT_EQ(mkv.back(), "file:/proc/self/fd/1") << "the file on its standard output, reopened to seek in it";
  const std::vector<std::string> mp4 = host::ffmpegArguments("mp4", {1280, 960}, false);
  EXPECT_EQ(mp4.back(), "pipe:1") << "without /proc, written straight on";
  EXPECT_NE(std::find(mp4.begin(), mp4.end(), "+frag_keyframe+empty_moov+default_base_moof"), mp4.end());
  EXPECT_EQ(host::containerOf("a/b.WebM"), "webm");
  EXPECT_EQ(host::containerOf("show.GIF"), "gif");
  EXPECT_EQ(host::containerOf("a.mp4/b"), "");
  EXPECT_EQ(host::containerOf("show.avi"), "");
}

}  // namespace
