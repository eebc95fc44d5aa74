// Numbered screenshots, and the directory they go to.
#include "host/files/screenshot.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/process/quoting.h"
#include "host_process.h"

namespace {

namespace fs = std::filesystem;

using HostFilesScreenshot = host_test::TempDirTest;

// A pair whose second file cannot be written leaves neither, and the
// message names the file that failed. The disk here holds one file only.
TEST_F(HostFilesScreenshot, AFailedPairLeavesNeitherFile) {
  const fs::path disk = dir_ / "disk";
  fs::create_directory(disk);
  // The root directory of a tmpfs takes one of the two inodes, so one is left for a file. 4 MiB is
  // more than the 921,600 raw bytes of a 640x480 RGB picture, so the inodes run out, not the
  // space; both give the same message. Mounting needs privileges, hence the skip.
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "nr_inodes=2,size=4m") != 0)
    GTEST_SKIP() << "mounting a small file system is not permitted here";
  const std::vector<uint32_t> pixels(640 * 400, 0x0055AA);
  const host::ScreenshotResult r = host::saveScreenshot(host::RgbPicture{640, 400, pixels}, disk.string());
  // Listed while the disk is still mounted: once it is detached, the path shows the empty
  // directory underneath, and the check for leftovers would pass whatever had happened.
  const std::vector<fs::path> left(fs::directory_iterator(disk), fs::directory_iterator{});
  umount2(disk.c_str(), MNT_DETACH);
  EXPECT_NE(r.error.find(host::quoted((disk / "fishtank-0001-native.png").string()) + ": No space left on device"),
            std::string::npos)
      << r.error;
  EXPECT_EQ(r.scaledPath, "");
  // The message is only built when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(left.empty()) << "left behind: " << left.front();
}

TEST_F(HostFilesScreenshot, NumberedPairsNeverReplaceAFile) {
  const std::vector<uint32_t> pixels(720 * 400, 0xAA5500);
  const host::RgbPicture frame{720, 400, pixels};
  // Either name of a pair takes its number: 0001 is held by a scaled name alone and 0002 by a
  // native name alone, so the first free number is 3.
  std::ofstream(dir_ / "fishtank-0001.png") << "mine";
  std::ofstream(dir_ / "fishtank-0002-native.png") << "mine too";
  const host::ScreenshotResult first = host::saveScreenshot(frame, dir_.string());
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(fs::path(first.scaledPath).filename(), "fishtank-0003.png");
  EXPECT_EQ(fs::path(first.nativePath).filename(), "fishtank-0003-native.png");
  // The pair just saved now holds 0003, so the same frame goes to 0004.
  const host::ScreenshotResult second = host::saveScreenshot(frame, dir_.string());
  EXPECT_EQ(fs::path(second.scaledPath).filename(), "fishtank-0004.png");
  std::ifstream mine(dir_ / "fishtank-0001.png");
  std::string text;
  mine >> text;
  EXPECT_EQ(text, "mine");
  // 640x480 and the native size, in the PNG header.
  auto size = [](const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A PNG opens with an 8-byte signature, then the IHDR chunk's length and type at 4 bytes each,
    // so the width is at byte 16 and the height at 20, both big-endian. 640 is 00 00 02 80; the
    // bytes are unsigned because a signed 0x80 would turn negative and spoil the sum.
    unsigned char h[24];
    f.read(reinterpret_cast<char*>(h), 24);
    return std::pair{(h[16] << 24) | (h[17] << 16) | (h[18] << 8) | h[19],
                     (h[20] << 24) | (h[21] << 16) | (h[22] << 8) | h[23]};
  };
  EXPECT_EQ(size(first.scaledPath), std::pair(640, 480));
  EXPECT_EQ(size(first.nativePath), std::pair(720, 400));
}

// The pictures directory from a given environment and user-dirs.dirs.
TEST_F(HostFilesScreenshot, PicturesDirectoryFollowsTheUserDirectories) {
  const std::string home = dir_.string();
  // Each directory written here is one configuration, which a case below selects through
  // XDG_CONFIG_HOME; .config under HOME serves when that is unset.
  const auto userDirs = [this](const std::string& config, const std::string& text) {
    fs::create_directories(dir_ / config);
    std::ofstream(dir_ / config / "user-dirs.dirs") << text;
  };
  userDirs(".config",
           "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  // In the file the inner quotes stand behind backslashes, which the expected path no longer has.
  userDirs("quoted", "XDG_PICTURES_DIR=\"/srv/My \\\"Shots\\\"\"\n");
  userDirs("twice", "XDG_PICTURES_DIR=\"/srv/first\"\nXDG_PICTURES_DIR=\"/srv/later\"\n");
  // The home directory itself counts as no pictures directory, so the expected result is the
  // fallback, Pictures under HOME.
  userDirs("disabled", "XDG_PICTURES_DIR=\"$HOME/\"\n");
  // The variable beats the file only when its path is absolute: "relative" is passed over for
  // Bilder. A configuration without a file gives Pictures under HOME, and an empty environment an
  // empty path.
  const struct {
    std::map<std::string, std::string> env;
    std::string expected;
  } cases[] = {
      {{{"HOME", home}}, home + "/Bilder"},
      {{{"HOME", home}, {"XDG_PICTURES_DIR", "/data/pictures"}}, "/data/pictures"},
      {{{"HOME", home}, {"XDG_PICTURES_DIR", "relative"}}, home + "/Bilder"},
      {{{"HOME", home}, {"XDG_CONFIG_HOME", home + "/quoted"}}, "/srv/My \"Shots\""},
      {{{"HOME", home}, {"XDG_CONFIG_HOME", home + "/twice"}}, "/srv/later"},
      {{{"HOME", home}, {"XDG_CONFIG_HOME", home + "/disabled"}}, home + "/Pictures"},
      {{{"HOME", home}, {"XDG_CONFIG_HOME", home + "/none"}}, home + "/Pictures"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    // The pointers returned point into the case's own map, which outlives the call; nullptr stands
    // for an unset variable, as with getenv().
    const host::Environment env = [&c](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(host::picturesDirectory(env).string(), c.expected) << c.expected;
  }
}

// The pictures directory and fishtank/ in it are made when missing; the
// current directory only when either cannot be had.
TEST_F(HostFilesScreenshot, ScreenshotsGoUnderFishtankInThePicturesDirectory) {
  const auto in = [](const fs::path& pictures) {
    // The closure keeps its own copy of the string, so the pointer it returns stays valid as long
    // as the closure does. HOME is unset here.
    return [p = pictures.string()](const char* name) -> const char* {
      return std::string_view(name) == "XDG_PICTURES_DIR" ? p.c_str() : nullptr;
    };
  };
  fs::create_directories(dir_ / "pictures");
  EXPECT_EQ(host::screenshotDirectory(in(dir_ / "pictures")), (dir_ / "pictures/fishtank").string());
  EXPECT_TRUE(fs::is_directory(dir_ / "pictures/fishtank"));
  EXPECT_EQ(host::screenshotDirectory(in(dir_ / "pictures")), (dir_ / "pictures/fishtank").string()) << "again";
  EXPECT_EQ(host::screenshotDirectory(in(dir_ / "Pictures")), (dir_ / "Pictures/fishtank").string());
  EXPECT_TRUE(fs::is_directory(dir_ / "Pictures/fishtank"));
  // The parent "gone" is missing too, and it must not be created on the way to the fallback.
  EXPECT_EQ(host::screenshotDirectory(in(dir_ / "gone/Pictures")), ".") << "only the pictures directory is made";
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
  std::ofstream(dir_ / "file") << "a file";
  EXPECT_EQ(host::screenshotDirectory(in(dir_ / "file")), ".");
  fs::create_directories(dir_ / "taken");
  // Here the pictures directory is fine, but a regular file holds the name fishtank in it.
  std::ofstream(dir_ / "taken/fishtank") << "a file";
  EXPECT_EQ(host::screenshotDirectory(in(dir_ / "taken")), ".");
}

}  // namespace
