// How a run's outputs start and end it, alike in every host.
#include "host/outputs/run_outputs.h"

#include <gtest/gtest.h>

#include <string>

#include "host/options/options.h"
#include "host/process/exit_codes.h"

namespace {

TEST(HostOutputs, OutputsThatCannotStartEndTheRunBeforeItBeginsWithTheUsageCode) {
  host::Options options;
  options.record = "/nonexistent-fishtank-dir/video.webm";
  host::RunOutputs outputs(options);
  testing::internal::CaptureStderr();
  EXPECT_EQ(host::startOutputs(outputs), host::EXIT_USAGE);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(said.starts_with("fishtank: --record: ")) << said;
  // The first newline is also the last character, so the message is exactly one line.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;

  // With no output asked for, starting gives 0 and finishing gives no error.
  host::Options none;
  host::RunOutputs nothing(none);
  EXPECT_EQ(host::startOutputs(nothing), 0);
  EXPECT_EQ(nothing.finish(), "");
}

TEST(HostOutputs, AFailedOutputDecidesTheExitCodeOfTheRun) {
  struct Case {
    const char* error;
    int code;
    int exitCode;
    const char* said;
  };
  // An empty error lets the run's own code through unchanged and prints nothing; an error turns
  // even code 0 into EXIT_OUTPUT_FAILED and is printed after the program's name.
  const Case cases[] = {
      {"", 0, 0, ""},
      {"", 1, 1, ""},  // the program refused the display
      {"", 130, 130, ""},
      {"cannot write \"a.png\": No space left on device", 0, host::EXIT_OUTPUT_FAILED,
       "fishtank: cannot write \"a.png\": No space left on device\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::exitCodeOfRun(c.error, c.code), c.exitCode) << c.error;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
  }
  // A stop by signal gives 128 plus its number: 15 gives 143 and 2 gives 130. The flag turns 15
  // into a normal end, 0, but leaves 2 at 130.
  EXPECT_EQ(host::exitCodeForStop(15, true), 0) << "a screensaver's SIGTERM";
  EXPECT_EQ(host::exitCodeForStop(15, false), 143);
  EXPECT_EQ(host::exitCodeForStop(2, true), 130);
}

}  // namespace
