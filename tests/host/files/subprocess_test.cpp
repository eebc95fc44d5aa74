// Child processes: names found on PATH, the environment passed on with
// changes, standard streams, and how a child ended.
#include "host/files/subprocess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "host_process.h"

namespace {

namespace fs = std::filesystem;

// Runs a shell line with stdout to a file; what it printed and how it ended.
std::pair<std::string, host::Ending> shell(const std::string& line, const fs::path& out,
                                           const std::vector<std::string>& env = {}, bool ownGroup = false) {
  host::Command command{{"sh", "-c", line}, env};
  command.streams = {host::Stream::null(), host::Stream::toFile(out), {}};
  command.ownGroup = ownGroup;
  host::Subprocess child(command);
  EXPECT_TRUE(child.running()) << line;
  const host::Ending ending = child.wait();
  return {host_test::readFile(out), ending};
}

using HostFilesSubprocess = host_test::TempDirTest;

TEST_F(HostFilesSubprocess, AMissingProgramIsReportedAsNotFound) {
#ifdef FISHTANK_EMULATED
  GTEST_SKIP() << "qemu-user runs posix_spawn's child as a copy of the process, which cannot hand a failed exec back";
#endif
  host::Subprocess child(host::Command{{"fishtank-no-such-program"}});
  EXPECT_FALSE(child.running());
  EXPECT_EQ(child.startError(), ENOENT);
  EXPECT_TRUE(host::findOnPath("fishtank-no-such-program").empty());
  EXPECT_EQ(host::findOnPath("sh").filename(), "sh");
}

TEST_F(HostFilesSubprocess, EnvironmentChangesSetReplaceAndRemove) {
  setenv("FISHTANK_KEPT", "kept", 1);
  setenv("FISHTANK_REPLACED", "old", 1);
  setenv("FISHTANK_REMOVED", "here", 1);
  const auto [out, ending] =
      shell("echo \"$FISHTANK_KEPT,$FISHTANK_REPLACED,${FISHTANK_REMOVED-unset},$FISHTANK_ADDED\"", dir_ / "out",
            {"FISHTANK_REPLACED=new", "FISHTANK_REMOVED=", "FISHTANK_ADDED=added"});
  EXPECT_EQ(out, "kept,new,unset,added\n");
  EXPECT_TRUE(ending.exited);
  EXPECT_EQ(ending.code, 0);
  for (const char* name : {"FISHTANK_KEPT", "FISHTANK_REPLACED", "FISHTANK_REMOVED"}) unsetenv(name);
}

TEST_F(HostFilesSubprocess, EndingsByExitAndBySignal) {
  const struct {
    const char* line;
    bool exited;
    int code, shellCode;
    const char* described;
  } cases[] = {
      {"exit 0", true, 0, 0, "exit code 0"},
      {"exit 3", true, 3, 3, "exit code 3"},
      {"kill -TERM $$", false, SIGTERM, 143, "killed by Terminated"},
      {"kill -KILL $$", false, SIGKILL, 137, "killed by Killed"},
  };
  for (const auto& c : cases) {
    const host::Ending e = shell(c.line, dir_ / "out").second;
    EXPECT_EQ(e.exited, c.exited) << c.line;
    EXPECT_EQ(e.code, c.code) << c.line;
    EXPECT_EQ(e.shellCode(), c.shellCode) << c.line;
    EXPECT_EQ(e.describe(), c.described) << c.line;
  }
}

// A child starts with SIGPIPE at its default even where this process ignores
// it (as fishtank does), and in a group of its own only when asked.
TEST_F(HostFilesSubprocess, SignalsAtTheirDefaultsAndTheProcessGroup) {
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  // SigIgn in /proc is a hexadecimal mask; SIGPIPE is bit 12.
  const std::string report =
      "mask=$(sed -n 's/^SigIgn:\\t*//p' /proc/$$/status); "
      "echo $(( (0x$mask >> 12) & 1 )) $(cut -d' ' -f5 /proc/$$/stat)";
  for (const bool own : {false, true}) {
    const std::string out = shell(report, dir_ / "out", {}, own).first;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], '0') << "SIGPIPE is ignored in the child";
    const long group = std::stol(out.substr(2));
    if (own)
      EXPECT_NE(group, long(getpgrp()));
    else
      EXPECT_EQ(group, long(getpgrp()));
  }
  std::signal(SIGPIPE, previous);
}

// A child in a group of its own is signalled with its whole group, so a
// program it started (a wrapper's encoder) ends too; waitFor() waits no
// longer than it is told.
TEST_F(HostFilesSubprocess, AGroupOfItsOwnIsSignalledWhole) {
  host::Command command{{"sh", "-c", "sleep 600 & echo $!; wait"}};
  command.streams = {host::Stream::null(), host::Stream::toFile(dir_ / "pid"), {}};
  command.ownGroup = true;
  host::Subprocess child(command);
  ASSERT_TRUE(child.running());
  EXPECT_FALSE(child.waitFor(std::chrono::milliseconds(20)).has_value()) << "ended though it waits for a sleep";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (host_test::readFile(dir_ / "pid").empty() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string sleeper = "/proc/" + std::to_string(std::atol(host_test::readFile(dir_ / "pid").c_str()));
  ASSERT_TRUE(fs::exists(sleeper));
  child.signal(SIGTERM);
  const std::optional<host::Ending> ending = child.waitFor(std::chrono::seconds(30));
  ASSERT_TRUE(ending.has_value());
  EXPECT_EQ(ending->describe(), "killed by Terminated");
  // Gone, or a zombie until whoever adopted it collects it.
  const auto alive = [&sleeper] {
    const std::string stat = host_test::readFile(sleeper + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
  };
  while (alive() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(alive()) << "the program the child started lives on";
}

// A child in a group of its own takes its group with it: what it started
// and left running is ended once the child has been waited for, whether by
// wait() or by poll().
TEST_F(HostFilesSubprocess, WhatAChildLeftInItsGroupEndsWithIt) {
  for (const bool polled : {false, true}) {
    host::Command command{{"sh", "-c", "sleep 600 & echo $$"}};
    command.streams = {host::Stream::null(), host::Stream::toFile(dir_ / "group"), {}};
    command.ownGroup = true;
    host::Subprocess child(command);
    ASSERT_TRUE(child.running());
    std::optional<host::Ending> ending;
    if (polled)
      ending = child.waitFor(std::chrono::seconds(30));
    else
      ending = child.wait();
    ASSERT_TRUE(ending.has_value());
    EXPECT_EQ(ending->describe(), "exit code 0");
    const pid_t group = pid_t(std::atol(host_test::readFile(dir_ / "group").c_str()));
    ASSERT_GT(group, 1);
    EXPECT_FALSE(host_test::groupLivesOn(group)) << (polled ? "poll()" : "wait()") << ": the sleep lives on";
  }
}

}  // namespace
