// FISHTANK_CAPTURE_THREADS: the threads that encode captured frames. With
// none the run encodes each frame itself before it goes on (for systems
// where a program cannot start threads); any number writes the same files;
// a malformed value is refused before anything is written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/files/frame_writer.h"
#include "host/options/options.h"
#include "host/outputs/run_outputs.h"
#include "host_process.h"

namespace {

namespace fs = std::filesystem;

// Every pixel depends on the frame's number: pixel 0 of frame 2 is 2, and the mask keeps each
// value within 24 bits. Frames written under each other's numbers would therefore change the
// joined bytes that are compared.
vpc::FrameImage frame(uint64_t number) {
  vpc::FrameImage image;
  image.number = number;
  image.mode = 0x13;
  image.hasRendered = true;
  image.width = 640;
  image.height = 400;
  image.rgb.resize(size_t(640) * 400);
  for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = uint32_t(i * 2654435761u + number) & 0xFFFFFF;
  return image;
}

// The lambda keeps the pointer, not a copy of the text, so `value` must outlive the returned
// environment; string literals do. Any other name yields null, as an unset variable would.
host::Environment threadsSetTo(const char* value) {
  return [value](const char* name) { return std::strcmp(name, "FISHTANK_CAPTURE_THREADS") == 0 ? value : nullptr; };
}

class HostOutputsCaptureThreads : public host_test::TempDirTest {
 protected:
  // An existing directory is no error for create_directory, so several runs may pass the same one.
  host::Options captureInto(const fs::path& dir) {
    fs::create_directory(dir);
    host::Options options;
    options.captureDir = dir.string();
    options.capture = vpc::Capture::rendered;
    return options;
  }
};

TEST_F(HostOutputsCaptureThreads, NoneWriteEachFrameAtOnceAndAnyNumberTheSameFiles) {
  const auto keepWaiting = [] { return true; };
  std::vector<std::string> written;
  // "0" comes first because its files, written[0], are what the other two runs are compared with.
  for (const char* threads : {"0", "1", "3"}) {
    const fs::path dir = dir_ / threads;
    host::RunOutputs outputs(captureInto(dir), {}, threadsSetTo(threads));
    ASSERT_EQ(outputs.start(), "") << threads;
    std::string files;
    for (uint64_t n = 0; n < 4; ++n) {
      outputs.frameScanned(frame(n), keepWaiting);
      // Only without threads must the file exist as soon as frameScanned returns; with threads it
      // may still be on its way, so the contents are read after finish().
      if (std::string(threads) == "0") {
        EXPECT_TRUE(fs::exists(dir / host::captureFileName(false, n))) << "frame " << n << " waits for a thread";
      }
    }
    ASSERT_EQ(outputs.finish(), "") << threads;
    for (uint64_t n = 0; n < 4; ++n) files += host_test::readFile(dir / host::captureFileName(false, n));
    written.push_back(files);
  }
  // Without this, three runs that wrote nothing would compare equal.
  ASSERT_FALSE(written[0].empty());
  EXPECT_EQ(written[1], written[0]);
  EXPECT_EQ(written[2], written[0]);
}

TEST_F(HostOutputsCaptureThreads, AMalformedNumberIsRefusedBeforeAnyFile) {
  // "65" is a well-formed number and is refused for its size.
  for (const char* threads : {"x", "-1", "65", "2x"}) {
    const fs::path dir = dir_ / "refused";
    host::RunOutputs outputs(captureInto(dir), {}, threadsSetTo(threads));
    const std::string error = outputs.start();
    // rfind from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(error.rfind("FISHTANK_CAPTURE_THREADS: ", 0), 0u) << threads << ": " << error;
    EXPECT_NE(error.find(threads), std::string::npos) << threads << ": " << error;
    EXPECT_TRUE(fs::is_empty(dir)) << threads;
  }
}

}  // namespace
