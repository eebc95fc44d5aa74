// What a user can do wrong, or what can go wrong around a run, with the real
// binary: every bad line and every failure gives one line on standard error
// and a non-zero exit code, and no file stands under its final name unless
// it is whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/process/quoting.h"
#include "host_process.h"
#include "reliability_fixture.h"

namespace {

namespace fs = std::filesystem;

using host_test::hasRecord;
using host_test::HostCliReliability;
using host_test::isOneErrorLine;
using host_test::namesIn;
using host_test::onlyWholeCaptures;
using host_test::Outcome;
using host_test::readFile;
using host_test::recordedBytes;
using host_test::runFishtank;
using host_test::sanitized;

// Each line refused before the run, by the parser or by the checks of the
// file system: one line naming the option and the problem, exit code 2,
// nothing written, nothing run (no DOS output on stdout). The parser's own
// messages are tested case by case in host_options_test.cpp.
TEST_F(HostCliReliability, BadLinesGiveOneLineNamingTheOptionAndExitTwo) {
  const std::string d = work_.string();
  std::ofstream(work_ / "frame-000005.png") << "keep";
  std::ofstream(work_ / "raw-000007.png") << "keep";
  std::ofstream(work_ / "sheet.png") << "keep";
  std::ofstream(work_ / "plain") << "keep";
  fs::create_directory(work_ / "folder.png");
  const fs::path clashes = dir_ / "clashes";  // listed in an order of the file system's choosing
  fs::create_directory(clashes);
  for (const char* name : {"frame-001300.png", "raw-001207.png", "frame-001200.png", "raw-001201.png"})
    std::ofstream(clashes / name) << "keep";
  struct Case {
    std::vector<std::string> args;
    std::string error;  // the line, or the part of it that does not depend on the system
  };
  const std::vector<Case> cases = {
      {{"--frames", "12x"}, "fishtank: --frames: not a number: \"12x\"\n"},
      {{"--headless", "--frames", "10", "extra"}, "fishtank: unexpected argument: \"extra\"\n"},
      {{"--headless", "--frames", "5", "--capture-dir", d + "/missing", "--capture", "raw"},
       "fishtank: --capture-dir: no such directory: \"" + d + "/missing\"\n"},
      {{"--headless", "--frames", "5", "--capture-dir", d + "/missing/deeper", "--capture", "raw"},
       "fishtank: --capture-dir: no such directory: \"" + d + "/missing/deeper\"\n"},
      {{"--headless", "--frames", "5", "--capture-dir", d + "/plain", "--capture", "raw"},
       "fishtank: --capture-dir: not a directory: \"" + d + "/plain\"\n"},
      {{"--headless", "--frames", "5", "--capture-dir", d + "/plain/x", "--capture", "raw"},
       "fishtank: --capture-dir: cannot use \"" + d + "/plain/x\": "},
      {{"--headless", "--frames", "10", "--capture-dir", d, "--capture", "rendered"},
       "fishtank: --capture-dir: would overwrite \"" + d + "/frame-000005.png\" (use --overwrite)\n"},
      {{"--headless", "--frames", "10", "--capture-dir", d, "--capture", "raw"},
       "fishtank: --capture-dir: would overwrite \"" + d + "/raw-000007.png\" (use --overwrite)\n"},
      {{"--headless", "--frames", "10", "--capture-dir", d, "--capture", "both"},
       "fishtank: --capture-dir: would overwrite \"" + d + "/frame-000005.png\" (use --overwrite)\n"},
      {{"--headless", "--frames", "2000", "--capture-dir", clashes.string(), "--capture", "both"},
       "fishtank: --capture-dir: would overwrite \"" + clashes.string() + "/frame-001200.png\" (use --overwrite)\n"},
      {{"--headless", "--frames", "2000", "--capture-dir", clashes.string(), "--capture", "raw"},
       "fishtank: --capture-dir: would overwrite \"" + clashes.string() + "/raw-001201.png\" (use --overwrite)\n"},
      {{"--export-art", d + "/sheet.png"},
       "fishtank: --export-art: would overwrite \"" + d + "/sheet.png\" (use --overwrite)\n"},
      {{"--export-art", d + "/folder.png"}, "fishtank: --export-art: is a directory: \"" + d + "/folder.png\"\n"},
      {{"--export-art", d + "/missing/sheet.png"},
       "fishtank: --export-art: no such directory: \"" + d + "/missing\"\n"},
      {{"--export-art", "/proc/sheet.png"}, "fishtank: --export-art: cannot write in \"/proc\": "},
  };
  const std::vector<std::string> before = namesIn(work_);
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line.append(" ").append(a);
    const Outcome o = runFishtank(c.args);
    EXPECT_EQ(o.code, 2) << line << "\n" << o.err;
    EXPECT_TRUE(isOneErrorLine(o.err)) << line << "\n" << o.err;
    EXPECT_EQ(o.err.substr(0, c.error.size()), c.error) << line;
    EXPECT_EQ(o.out, "") << line;
  }
  EXPECT_EQ(namesIn(work_), before) << "a refused line wrote a file";
  for (const char* kept : {"frame-000005.png", "raw-000007.png", "sheet.png"})
    EXPECT_EQ(readFile(work_ / kept), "keep");
}

// A long value is quoted only in part, so that the line stays readable:
// from the command line, and from the environment (which only the window
// reads).
TEST_F(HostCliReliability, LongValuesAreCutInTheirLine) {
  const std::string digits(3000, '7');
  std::vector<Outcome> outcomes = {runFishtank({"--frames", digits})};
#ifdef FISHTANK_HAVE_WINDOW
  outcomes.push_back(runFishtank({}, {"XSCREENSAVER_WINDOW=" + digits + "x"}));
#endif
  const std::string shown = std::string("\"").append(256, '7').append("\"...");
  for (const Outcome& o : outcomes) {
    EXPECT_EQ(o.code, 2) << o.err;
    EXPECT_TRUE(isOneErrorLine(o.err)) << o.err;
    EXPECT_LT(o.err.size(), 400u) << o.err;
    EXPECT_NE(o.err.find(shown), std::string::npos) << o.err;
  }
}

// Standard output that cannot take the text: a full device is an error of
// one line and exit code 1, for --help, --version and the DOS output alike;
// a closed pipe ends quietly with 141, as SIGPIPE ends other tools.
TEST_F(HostCliReliability, FailedWritesToStandardOutputAreReported) {
  const std::vector<std::string> dos = {"--headless", "--key", "esc@395", "--dos-output", "stdout"};
  struct Case {
    std::vector<std::string> args;
    bool closedPipe;  // else /dev/full
    int code;
  };
  const std::vector<Case> cases = {
      {{"--help"}, false, 1}, {{"--version"}, false, 1}, {dos, false, 1}, {{"--help"}, true, 141}, {dos, true, 141},
  };
  for (const Case& c : cases) {
    const std::string what = c.args.front() + (c.closedPipe ? " into a closed pipe" : " into /dev/full");
    int pipeFds[2] = {-1, -1};
    host::Stream out = host::Stream::toFile("/dev/full");
    if (c.closedPipe) {
      ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
      close(pipeFds[0]);
      out = host::Stream::descriptor(pipeFds[1]);
    }
    const fs::path errFile = dir_ / "stderr";
    std::vector<std::string> argv = {FISHTANK_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    host::Command command{argv};
    command.streams = {host::Stream::null(), out, host::Stream::toFile(errFile)};
    host::Subprocess run(command);
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    const host::Ending ending = run.wait();
    const std::string err = readFile(errFile);
    EXPECT_EQ(ending.shellCode(), c.code) << what << "\n" << err;
    if (c.code == 1) {
      EXPECT_TRUE(isOneErrorLine(err)) << what << "\n" << err;
      EXPECT_NE(err.find("standard output: No space left on device"), std::string::npos) << what << "\n" << err;
    } else {
      EXPECT_EQ(err, "") << what;
    }
  }
}

// Started with standard streams closed (as some launchers and init systems
// do), fishtank holds /dev/null on them: no file, pipe or socket of its own
// takes their numbers and gets the DOS output or a message. A stand-in
// ffmpeg reports what its parent holds on each.
TEST_F(HostCliReliability, ClosedStandardStreamsAreHeldOnDevNull) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  const fs::path report = dir_ / "held";
  const std::string path = fakeFfmpeg(
      STAND_IN_JUDGES "for fd in 0 1 2; do echo \"$fd $(readlink /proc/$PPID/fd/$fd)\"; done > '" + report.string() +
      "'\n"
      "for a; do out=$a; done\n"
      "cat > \"${out#file:}\"\n");
  const struct {
    const char* redirections;
    std::vector<int> closed;
  } cases[] = {{"0<&-", {0}}, {">&-", {1}}, {"2>&-", {2}}, {"0<&- >&- 2>&-", {0, 1, 2}}};
  for (const auto& c : cases) {
    fs::remove(report);
    const fs::path video = work_ / "show.mkv";
    fs::remove(video);
    const Outcome o =
        host_test::runProgram({"/bin/sh", "-c", std::string("exec \"$0\" \"$@\" ") + c.redirections, FISHTANK_BINARY,
                               "--headless", "--frames", "20", "--record", video.string()},
                              {"PATH=" + path});
    EXPECT_EQ(o.code, 0) << c.redirections << "\n" << o.err;
    const std::string held = readFile(report);
    for (int fd : c.closed)
      EXPECT_NE(held.find(std::to_string(fd) + " /dev/null\n"), std::string::npos) << c.redirections << "\n" << held;
  }
}

// A disk that fills up while frames are captured: the run stops with one
// line and code 1, and every file left under a final name is whole.
TEST_F(HostCliReliability, FullDiskEndsTheCaptureWithWholeFilesOnly) {
  const fs::path disk = dir_ / "disk";
  if (!mountSmallDisk(disk, "200k")) GTEST_SKIP() << "mounting a small file system is not permitted here";
  const Outcome o =
      runFishtank({"--headless", "--frames", "3000", "--capture-dir", disk.string(), "--capture", "both"});
  EXPECT_EQ(o.code, 1) << o.err;
  EXPECT_TRUE(isOneErrorLine(o.err)) << o.err;
  EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << o.err;
  EXPECT_FALSE(namesIn(disk).empty()) << "some frames fit before the disk was full";
  EXPECT_TRUE(onlyWholeCaptures(disk));

  // The full disk takes no art sheet either, and keeps no piece of one.
  {
    std::ofstream filler(disk / ".filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
    }
  }
  const Outcome art = runFishtank({"--export-art", (disk / "sheet.png").string()});
  fs::remove(disk / ".filler");
  EXPECT_NE(art.code, 0);
  EXPECT_TRUE(isOneErrorLine(art.err)) << art.err;
  EXPECT_FALSE(fs::exists(disk / "sheet.png"));
  EXPECT_TRUE(onlyWholeCaptures(disk));
}

// A disk that fills up while a video is recorded: ffmpeg fails, the run
// ends with a line naming the recording and a non-zero code, and no piece of
// the video is left under its name.
class HostCliFullDiskRecording : public HostCliReliability {
 protected:
  Outcome record() {
    const fs::path disk = dir_ / "disk";
    video_ = disk / "show.mp4";
    return runFishtank({"--headless", "--frames", "3000", "--record", video_.string()});
  }
  bool prepared() {
    if (!hasRecord() || host::findOnPath("ffmpeg").empty()) return false;
    return mountSmallDisk(dir_ / "disk", "200k");
  }
  fs::path video_;
};

TEST_F(HostCliFullDiskRecording, EndsTheRunWithoutTheVideo) {
  if (!prepared()) GTEST_SKIP() << "needs --record, ffmpeg and a small file system to mount";
  const Outcome o = record();
  EXPECT_NE(o.code, 0);
  const size_t last = o.err.rfind('\n', o.err.size() >= 2 ? o.err.size() - 2 : 0);
  const std::string lastLine = o.err.substr(last == std::string::npos ? 0 : last + 1);
  EXPECT_TRUE(isOneErrorLine(lastLine)) << o.err;
  EXPECT_NE(lastLine.find("--record"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(video_)) << "a half-written video stands under the final name";
  EXPECT_TRUE(namesIn(dir_ / "disk").empty()) << "left behind: " << namesIn(dir_ / "disk").front();
}

// ffmpeg's own complaints are kept aside: standard error holds fishtank's
// one line, with ffmpeg's last word in it.
TEST_F(HostCliFullDiskRecording, SaysSoInOneLine) {
  if (!prepared()) GTEST_SKIP() << "needs --record, ffmpeg and a small file system to mount";
  const Outcome o = record();
  EXPECT_TRUE(isOneErrorLine(o.err)) << o.err;
}

// Recording without ffmpeg on PATH is refused before the run.
TEST_F(HostCliReliability, RecordingWithoutFfmpegIsRefusedBeforeTheRun) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  const std::string noFfmpeg = (dir_ / "empty-bin").string();
  fs::create_directories(noFfmpeg);
  const fs::path video = work_ / "show.mp4";
  const Outcome o = runFishtank({"--headless", "--frames", "50", "--record", video.string()}, {"PATH=" + noFfmpeg});
  EXPECT_NE(o.code, 0);
  EXPECT_TRUE(isOneErrorLine(o.err)) << o.err;
  EXPECT_NE(o.err.find("ffmpeg"), std::string::npos) << o.err;
  EXPECT_TRUE(namesIn(work_).empty());
}

// Bad recording targets: refused before the run, the existing file kept.
TEST_F(HostCliReliability, RecordingTargetsAreCheckedBeforeTheRun) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  std::ofstream(work_ / "old.mp4") << "keep";
  fs::create_symlink("nowhere.mp4", work_ / "dangling.mp4");
  const std::string d = work_.string();
  const std::string tooLong(252, 'n');  // with ".mkv", one byte past what a name may have
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--headless", "--frames", "5", "--record", d + "/old.mp4"},
           {"--headless", "--frames", "5", "--record", d + "/dangling.mp4"},
           {"--headless", "--frames", "5", "--record", d + "/" + tooLong + ".mkv"},
           {"--headless", "--frames", "5", "--record", d + "/missing/new.mp4"},
           {"--headless", "--frames", "5", "--record", d + "/show.avi"},
           {"--headless", "--frames", "5", "--record", d},
           {"--headless", "--frames", "5", "--record", d + "/a.mp4", "--record", d + "/b.mp4"},
       }) {
    const Outcome o = runFishtank(args);
    EXPECT_EQ(o.code, 2) << args.back() << "\n" << o.err;
    EXPECT_TRUE(isOneErrorLine(o.err)) << o.err;
  }
  EXPECT_EQ(namesIn(work_), (std::vector<std::string>{"dangling.mp4", "old.mp4"}));
  EXPECT_EQ(readFile(work_ / "old.mp4"), "keep");
  EXPECT_EQ(fs::read_symlink(work_ / "dangling.mp4"), "nowhere.mp4");
}

// --overwrite replaces files, never a named pipe or a device under a name
// to be written (what reads or writes it would take the run's bytes): the
// run is refused with one line naming it, and it stays as it was. One that
// appears at the video's name during the run is left alone as a file would
// be, the video kept beside it.
TEST_F(HostCliReliability, OverwriteReplacesOnlyFiles) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  const std::string path = fakeFfmpeg(STAND_IN_JUDGES "cat > /dev/null\necho video\n");
  const std::string d = work_.string();
  ASSERT_EQ(mkfifo((work_ / "pipe.mkv").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((work_ / "frame-000003.png").c_str(), 0600), 0);
  const bool device = mknod((work_ / "device.png").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  const std::string only = " (--overwrite replaces only files)\n";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  std::vector<Case> cases = {
      {{"--headless", "--frames", "5", "--record", d + "/pipe.mkv", "--overwrite"},
       "fishtank: --record: will not replace \"" + d + "/pipe.mkv\", a named pipe" + only},
      {{"--headless", "--frames", "5", "--capture", "rendered", "--capture-dir", d, "--overwrite"},
       "fishtank: --capture-dir: will not replace \"" + d + "/frame-000003.png\", a named pipe" + only},
  };
  if (device)
    cases.push_back({{"--export-art", d + "/device.png", "--overwrite"},
                     "fishtank: --export-art: will not replace \"" + d + "/device.png\", a device" + only});
  for (const Case& c : cases) {
    const Outcome o = runFishtank(c.args, {"PATH=" + path});
    EXPECT_EQ(o.code, 2) << c.error;
    EXPECT_EQ(o.err, c.error);
  }
  for (const char* name : {"pipe.mkv", "frame-000003.png"}) EXPECT_TRUE(fs::is_fifo(work_ / name)) << name;
  EXPECT_TRUE(!device || fs::is_character_file(work_ / "device.png"));

  const fs::path video = dir_ / "videos" / "show.mkv";
  fs::create_directories(video.parent_path());
  const std::string planting =
      fakeFfmpeg(STAND_IN_JUDGES "cat > /dev/null\nmkfifo '" + video.string() + "'\necho video\n");
  const Outcome o =
      runFishtank({"--headless", "--frames", "5", "--record", video.string(), "--overwrite"}, {"PATH=" + planting});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "fishtank: --record: " + host::quoted(video.string()) +
                       " became a named pipe during the recording; the video is kept as " +
                       host::quoted((dir_ / "videos" / "show-1.mkv").string()) + "\n");
  EXPECT_TRUE(fs::is_fifo(video));
  EXPECT_EQ(readFile(dir_ / "videos" / "show-1.mkv"), "video\n");
}

// A name as long as a name may be (255 bytes) is recorded under it: the
// temporary name beside it is cut to fit.
TEST_F(HostCliReliability, TheLongestNameIsRecorded) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  const std::string path = fakeFfmpeg(STAND_IN_JUDGES "cat\n");  // its standard output is the file
  const fs::path video = work_ / (std::string(251, 'n') + ".mkv");
  const Outcome o = runFishtank({"--headless", "--frames", "3", "--record", video.string()}, {"PATH=" + path});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(fs::file_size(video), recordedBytes(3));
  EXPECT_EQ(namesIn(work_).size(), 1u);
}

// Links planted under the names the temporary file once had (".NAME.tmp-"
// and the process's id) are never written through: ffmpeg writes only into
// a file that fishtank created, and the video takes its name as a file.
TEST_F(HostCliReliability, PlantedLinksAtTemporaryNamesAreNeverFollowed) {
  if (!hasRecord() || host::findOnPath("ffprobe").empty()) GTEST_SKIP() << "needs --record and ffmpeg";
  std::ofstream(dir_ / "victim") << "precious";
  const std::string victim = (dir_ / "victim").string();
  const Outcome o = host_test::runProgram(
      {"/bin/sh", "-c",
       "ln -s \"$0\" .show.mp4.tmp-$$ && ln -s \"$0\" .show.mp4.tmp-$$-0 && exec \"$1\" --headless --frames 20 "
       "--record show.mp4",
       victim, FISHTANK_BINARY},
      {}, work_.string());
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(readFile(dir_ / "victim"), "precious");
  EXPECT_FALSE(fs::is_symlink(work_ / "show.mp4"));
  EXPECT_EQ(host_test::videoPackets(work_ / "show.mp4"), 20);
}

// A file that appears during the run under a name the run writes is never
// replaced without --overwrite: the run stops with one line naming it and
// exit code 1, and what the run had finished is kept. A stand-in ffmpeg
// plants the file once it has read ten frames, when the machine can be no
// more than the recording's queue (35 frames) ahead.
TEST_F(HostCliReliability, AFileThatAppearsDuringTheRunIsNeverReplaced) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  const fs::path captures = work_ / "captures", videos = work_ / "videos";
  struct Case {
    const char* name;
    fs::path planted;  // where the stand-in plants "mine"
    bool overwrite;
    int code;
    std::vector<std::string> named;  // what the message names
  };
  const std::vector<Case> cases = {
      {"a captured frame", captures / "frame-000100.png", false, 1, {"frame-000100.png", "appeared during the run"}},
      {"the video",
       videos / "show.mkv",
       false,
       1,
       {"show.mkv\" appeared", "kept as \"" + (videos / "show-1.mkv").string()}},
      {"a captured frame, --overwrite", captures / "frame-000100.png", true, 0, {}},
  };
  for (const Case& c : cases) {
    fs::remove_all(captures);
    fs::remove_all(videos);
    fs::create_directories(captures);
    fs::create_directories(videos);
    const std::string path = fakeFfmpeg(STAND_IN_JUDGES "head -c " + std::to_string(recordedBytes(10)) +
                                        " > /dev/null\n"
                                        "echo mine > '" +
                                        c.planted.string() +
                                        "'\n"
                                        "cat > /dev/null\n"
                                        "echo video\n");
    std::vector<std::string> args = {"--headless",    "--frames",        "200",
                                     "--capture-dir", captures.string(), "--capture",
                                     "rendered",      "--record",        (videos / "show.mkv").string()};
    if (c.overwrite) args.push_back("--overwrite");
    const Outcome o = runFishtank(args, {"PATH=" + path});
    EXPECT_EQ(o.code, c.code) << c.name << "\n" << o.err;
    if (c.code != 0) {
      EXPECT_TRUE(isOneErrorLine(o.err)) << c.name << "\n" << o.err;
      for (const std::string& n : c.named) EXPECT_NE(o.err.find(n), std::string::npos) << c.name << "\n" << o.err;
      EXPECT_TRUE(readFile(c.planted) == "mine\n") << c.name << ": the planted file was replaced";
    } else {
      EXPECT_FALSE(readFile(c.planted) == "mine\n") << c.name << ": asked to overwrite, the run's own file replaces it";
    }
    // The video is never thrown away: under its name, or beside it.
    EXPECT_EQ(readFile(fs::exists(videos / "show-1.mkv") ? videos / "show-1.mkv" : videos / "show.mkv"), "video\n")
        << c.name;
    if (c.planted.parent_path() != captures) {
      EXPECT_TRUE(onlyWholeCaptures(captures)) << c.name;
    }
    for (const fs::path& dir : {captures, videos})
      for (const std::string& name : namesIn(dir)) EXPECT_NE(name[0], '.') << c.name << ": left behind: " << name;
  }
}

// The capture directory's name given to a link during the run: the frames
// still go into the directory that the run began with, none through the
// link.
TEST_F(HostCliReliability, CapturesStayInTheirDirectoryWhenItsNameIsTaken) {
  const fs::path captures = work_ / "captures", moved = work_ / "moved", elsewhere = work_ / "elsewhere";
  fs::create_directories(captures);
  fs::create_directories(elsewhere);
  host_test::Process run(
      {FISHTANK_BINARY, "--headless", "--frames", "300", "--capture-dir", captures.string(), "--capture", "rendered"});
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(captures / "frame-000010.png") && !run.ended() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  fs::rename(captures, moved);
  fs::create_directory_symlink(elsewhere, captures);
  const Outcome o = host_test::outcomeOf(run);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(namesIn(elsewhere), std::vector<std::string>{}) << "frames went through the link";
  EXPECT_EQ(namesIn(moved).size(), 300u);
  EXPECT_TRUE(onlyWholeCaptures(moved));
}

// Two captures into one directory at once: at most one of them succeeds
// (the other finds the first one's files before the run, or stops when it
// meets one), and every file is whole.
TEST_F(HostCliReliability, TwoCapturesIntoOneDirectoryNeverBothSucceed) {
  const std::vector<std::string> args = {FISHTANK_BINARY, "--headless",   "--frames",  "200",
                                         "--capture-dir", work_.string(), "--capture", "rendered"};
  host_test::Process a(args), b(args);
  const Outcome oa = host_test::outcomeOf(a), ob = host_test::outcomeOf(b);
  EXPECT_FALSE(oa.code == 0 && ob.code == 0) << "both runs wrote the same 200 files and said all was well";
  for (const Outcome& o : {oa, ob}) {
    EXPECT_TRUE(o.code == 0 || o.code == 1 || o.code == 2) << o.err;
    if (o.code != 0) {
      EXPECT_TRUE(isOneErrorLine(o.err)) << o.err;
      EXPECT_NE(o.err.find("frame-"), std::string::npos) << o.err;
    }
  }
  EXPECT_TRUE(onlyWholeCaptures(work_));
}

// ffmpeg that dies during the run, having written the start of a file: the
// run ends with one line and a non-zero code, and no piece of a video is
// left under the name asked for.
TEST_F(HostCliReliability, FfmpegDyingMidRunLeavesNoVideoBehind) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  // Writes a first piece to its output (the last argument, after "file:"),
  // takes 20 frames, and dies.
  const std::string path = fakeFfmpeg(
      "for a; do out=$a; done\n"
      "out=${out#file:}\n"
      "printf 'piece of a video' > \"$out\"\n"
      "head -c " +
      std::to_string(recordedBytes(20)) +
      " > /dev/null\n"
      "exit 1\n");
  const fs::path video = work_ / "show.mp4";
  const Outcome o = runFishtank({"--headless", "--frames", "3000", "--record", video.string()}, {"PATH=" + path});
  EXPECT_NE(o.code, 0);
  EXPECT_TRUE(isOneErrorLine(o.err)) << o.err;
  EXPECT_NE(o.err.find("ffmpeg"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(video)) << "a half-written video stands under the final name";
  EXPECT_TRUE(namesIn(work_).empty());
}

// ffmpeg that dies at once, before it takes a frame: the run ends with one
// line naming it and a non-zero code.
TEST_F(HostCliReliability, FfmpegDyingAtOnceEndsTheRunWithOneLine) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  const std::string path = fakeFfmpeg("exit 3\n");
  const fs::path video = work_ / "show.mp4";
  const Outcome o = runFishtank({"--headless", "--frames", "3000", "--record", video.string()}, {"PATH=" + path});
  EXPECT_NE(o.code, 0);
  EXPECT_TRUE(isOneErrorLine(o.err)) << o.err;
  EXPECT_NE(o.err.find("ffmpeg"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(video));
}

// An ffmpeg that hangs, by taking no more frames or by never exiting once
// its input is closed, is ended after a few seconds: the run stops with one
// line and exit code 1, and what it wrote is kept if it plays. Each case
// takes those few seconds, so each is a test of its own.
struct HungEncoder {
  const char* name;
  const char* body;  // the stand-in ffmpeg
  int frames;        // the run's length
  const char* says;
  bool keeps;  // a playable start is kept under the name
};

void PrintTo(const HungEncoder& c, std::ostream* os) { *os << c.name; }

class HostCliHungEncoder : public HostCliReliability, public ::testing::WithParamInterface<HungEncoder> {};

TEST_P(HostCliHungEncoder, IsEndedWithOneLineAndThePlayablePartKept) {
  if (!hasRecord() || host::findOnPath("ffprobe").empty()) GTEST_SKIP() << "needs --record and ffmpeg";
  const HungEncoder& c = GetParam();
  const std::string path = fakeFfmpeg(c.body);
  const fs::path video = work_ / "show.mkv";
  const Outcome o =
      runFishtank({"--headless", "--frames", std::to_string(c.frames), "--record", video.string()}, {"PATH=" + path});
  EXPECT_EQ(o.code, 1) << o.err;
  EXPECT_TRUE(isOneErrorLine(o.err)) << o.err;
  EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
  if (c.keeps) {
    EXPECT_NE(o.err.find("the video so far is kept as " + host::quoted(video.string())), std::string::npos) << o.err;
    EXPECT_EQ(host_test::videoPackets(video), 30);
  }
  EXPECT_EQ(namesIn(work_), c.keeps ? std::vector<std::string>{"show.mkv"} : std::vector<std::string>{});
}

// The playable start is the first 30 frames.
static_assert(recordedBytes(30) == 23137620);

INSTANTIATE_TEST_SUITE_P(
    Cases, HostCliHungEncoder,
    ::testing::Values(HungEncoder{"StopsReading", REAL_FFMPEG_JUDGES "exec sleep 600\n", 3000,
                                  "ffmpeg took no frame for 5 seconds", false},
                      HungEncoder{"NeverExits", REAL_FFMPEG_JUDGES "cat > /dev/null\nexec sleep 600\n", 30,
                                  "ffmpeg did not finish within 5 seconds of its last frame", false},
                      HungEncoder{"StopsReadingAfterAPlayableStart",
                                  REAL_FFMPEG_JUDGES "head -c 23137620 | /usr/bin/ffmpeg \"$@\"\nexec sleep 600\n",
                                  3000, "ffmpeg took no frame for 5 seconds", true}),
    [](const ::testing::TestParamInfo<HungEncoder>& info) { return std::string(info.param.name); });

// Ctrl+C, SIGTERM and SIGHUP in each phase of the show end the run cleanly
// with 130, 143 and 129: the captured files written so far are whole, none is half
// done, nothing is left under a temporary name.
TEST_F(HostCliReliability, SignalsEndTheRunCleanlyInEveryPhase) {
  // With Esc at frame 700: the opening page shows in frames 1..390, the
  // aquarium in 391..700, the closing page until 1087, the credits in
  // 1088..1133, then the DOS prompt. Frames are captured from a phase's
  // frame on, so the run slows down there and the signal lands in it: the
  // machine runs at most a few dozen frames ahead of the files written.
  struct Phase {
    const char* name;
    uint64_t frame;  // the signal goes once this frame's file exists
  };
  const std::vector<Phase> phases = {
      {"opening page", 100}, {"aquarium", 550}, {"closing page", 900}, {"farewell", 1092}, {"DOS prompt", 1300}};
  int k = 0;
  for (const Phase& phase : phases) {
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
      if (sanitized() && (k++ % 2) != 0) continue;  // half of them where everything runs slowly
      const fs::path captures = work_ / (std::to_string(phase.frame) + "-" + std::to_string(s));
      fs::create_directories(captures);
      const std::string range = std::to_string(phase.frame) + ":" + std::to_string(phase.frame + 400);
      host_test::Process run({FISHTANK_BINARY, "--headless", "--frames", "2500", "--key", "esc@700+1000000",
                              "--capture-dir", captures.string(), "--capture", "rendered", "--capture-range", range});
      ASSERT_TRUE(run.started());
      char name[32];
      std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(phase.frame));
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
      while (!fs::exists(captures / name) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      run.signal(s);
      const Outcome o = host_test::outcomeOf(run);
      EXPECT_TRUE(o.exited) << phase.name << ": killed by the signal instead of ending";
      EXPECT_EQ(o.code, 128 + s) << phase.name << ", signal " << s << "\n" << o.err;
      EXPECT_EQ(o.err, "") << phase.name;
      EXPECT_TRUE(onlyWholeCaptures(captures)) << phase.name;
    }
  }
}

// A headless recording that nothing else ends says once that Ctrl+C does;
// Ctrl+C then finishes the video properly, and it plays.
TEST_F(HostCliReliability, InterruptedRecordingIsFinished) {
  if (!hasRecord()) GTEST_SKIP() << "this build has no --record";
  if (host::findOnPath("ffprobe").empty()) GTEST_SKIP() << "no ffprobe to look at the video";
  const fs::path video = work_ / "show.mp4";
  host_test::Process run({FISHTANK_BINARY, "--headless", "--record", video.string()});
  ASSERT_TRUE(run.started());
  // Until the encoder has written something (it holds back its first
  // frames), or at least some seconds into the run.
  const auto start = std::chrono::steady_clock::now();
  const auto written = [this] {
    std::error_code ec;
    // The check before the run makes and removes a file of its own here:
    // one that is gone by the time its size is asked has none.
    for (const auto& e : fs::directory_iterator(work_))
      if (const uintmax_t size = fs::file_size(e.path(), ec); !ec && size > 0) return true;
    return false;
  };
  while (!written() && std::chrono::steady_clock::now() < start + std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  run.signal(SIGINT);
  const Outcome o = host_test::outcomeOf(run);
  EXPECT_EQ(o.code, 130) << o.err;
  EXPECT_EQ(o.err,
            "fishtank: recording until Ctrl+C (the aquarium lasts until Esc; --frames N or --key esc@F end it)\n");
  ASSERT_TRUE(fs::exists(video));
  const auto [status, line] =
      host_test::runToEnd({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                           "stream=nb_read_packets,width,height", "-of", "csv=p=0", video.string()});
  EXPECT_EQ(status, 0) << line;
  int width = 0, height = 0, packets = 0;
  EXPECT_EQ(std::sscanf(line.c_str(), "%d,%d,%d", &width, &height, &packets), 3) << line;
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 960);
  EXPECT_GT(packets, 0) << line;
}

}  // namespace
