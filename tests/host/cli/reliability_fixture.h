// What the tests of a user's mistakes and of failures around a run share: a
// directory of their own, a small disk to fill, stand-in encoders, and what
// is judged of the outcome.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_process.h"
#include "png_read.h"

// The start of a stand-in ffmpeg: the real one takes over where a video is
// to be judged (decoded to nothing), or made.
#define REAL_FFMPEG_JUDGES "case \"$*\" in *' null '*) exec /usr/bin/ffmpeg \"$@\";; esac\n"
// The start of a stand-in ffmpeg whose output is taken as a video that
// plays, whatever it is: for tests of what happens around the video.
#define STAND_IN_JUDGES "case \"$*\" in *' null '*) exit 0;; esac\n"

namespace host_test {

// The bytes the recorder sends for the first `frames` frames of the show:
// BMP images of 720x400 (the first frame is in text mode), then of 640x400.
inline constexpr uint64_t recordedBytes(uint64_t frames) { return frames == 0 ? 0 : 864054 + (frames - 1) * 768054; }

inline bool isOneErrorLine(const std::string& err) {
  return err.rfind("fishtank: ", 0) == 0 && err.size() > 11 && err.back() == '\n' &&
         std::count(err.begin(), err.end(), '\n') == 1;
}

inline std::vector<std::string> namesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Whatever stands in a capture directory after a run: only whole PNG files
// under their final names, no temporary file.
inline ::testing::AssertionResult onlyWholeCaptures(const std::filesystem::path& dir) {
  for (const std::string& name : namesIn(dir)) {
    if (name[0] == '.') return ::testing::AssertionFailure() << "temporary file left: " << name;
    if (host_test::readPng(dir / name).format == 0) return ::testing::AssertionFailure() << "not a whole PNG: " << name;
  }
  return ::testing::AssertionSuccess();
}

inline bool sanitized() {
  const char* s = std::getenv("FISHTANK_SANITIZED");
  return s != nullptr && std::string(s) == "1";
}

inline bool hasRecord() { return host_test::runFishtank({"--help"}).out.find("--record") != std::string::npos; }

class HostCliReliability : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = host_test::makeTempDir("fishtank-reliability");
    ASSERT_FALSE(dir_.empty());
    work_ = dir_ / "work";
    std::filesystem::create_directory(work_);
  }
  void TearDown() override {
    if (!mounted_.empty()) umount2(mounted_.c_str(), MNT_DETACH);
    std::filesystem::remove_all(dir_);
  }

  // A file system of `size` at `at`; false where mounting is not permitted.
  bool mountSmallDisk(const std::filesystem::path& at, const char* size) {
    std::filesystem::create_directories(at);
    const std::string options = std::string("size=") + size;
    if (mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    mounted_ = at;
    return true;
  }

  // A fake ffmpeg in its own directory, for PATH.
  std::string fakeFfmpeg(const std::string& body) {
    const std::filesystem::path bin = dir_ / "fake-bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "ffmpeg") << "#!/bin/sh\n" << body;
    std::filesystem::permissions(bin / "ffmpeg", std::filesystem::perms::owner_all);
    return bin.string() + ":/usr/bin:/bin";
  }

  std::filesystem::path dir_, work_;
  std::filesystem::path mounted_;
};

}  // namespace host_test
