// A whole file's last step, its name: what happens when another file took
// that name while it was being written, or took over its temporary name.
#include "host/files/whole_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_process.h"

namespace {

namespace fs = std::filesystem;
using host_test::readFile;

class HostFilesWholeFile : public host_test::TempDirTest {
 protected:
  // A temporary file for `name` holding "ours", closed.
  host::TemporaryFile written(const fs::path& name) {
    host::TemporaryFile file;
    EXPECT_EQ(file.create(name.string()), "");
    EXPECT_EQ(write(file.fd(), "ours", 4), 4);
    EXPECT_TRUE(file.close());
    return file;
  }
  std::vector<fs::path> names() const {
    std::vector<fs::path> all;
    for (const auto& entry : fs::directory_iterator(dir_)) all.push_back(entry.path().filename());
    std::sort(all.begin(), all.end());
    return all;
  }
};

TEST_F(HostFilesWholeFile, ANameTakenMeanwhileIsKeptOrReplacedAsAsked) {
  const struct {
    host::IfExists ifExists;
    std::string error, atName;
    bool temporaryLeft;
  } cases[] = {
      {host::IfExists::keep, host::FILE_EXISTS, "theirs", true},
      {host::IfExists::replace, "", "ours", false},
  };
  for (const auto& c : cases) {
    const fs::path name = dir_ / "shot.png";
    host::TemporaryFile file = written(name);
    std::ofstream(name) << "theirs";
    EXPECT_EQ(file.publish(name.string(), c.ifExists), c.error);
    EXPECT_EQ(readFile(name), c.atName);
    // On failure the caller still has its file, to keep or discard.
    EXPECT_EQ(file.created(), c.temporaryLeft);
    if (c.temporaryLeft) {
      EXPECT_EQ(readFile(file.path()), "ours");
    }
    file.discard();
    EXPECT_EQ(names(), std::vector<fs::path>{"shot.png"});
    fs::remove(name);
  }
}

TEST_F(HostFilesWholeFile, AFreeNameIsTheFirstNobodyTookMeanwhile) {
  const fs::path name = dir_ / "show.webm";
  host::TemporaryFile file = written(name);
  for (const char* taken : {"show.webm", "show-1.webm", "show-3.webm"}) std::ofstream(dir_ / taken) << "theirs";
  std::string error;
  EXPECT_EQ(file.publishUnderFreeName(name.string(), error), (dir_ / "show-2.webm").string());
  EXPECT_EQ(error, "");
  EXPECT_EQ(readFile(dir_ / "show-2.webm"), "ours");
  for (const char* taken : {"show.webm", "show-1.webm", "show-3.webm"}) EXPECT_EQ(readFile(dir_ / taken), "theirs");
  EXPECT_EQ(names().size(), 4u);
}

// Another file put under the temporary name is not ours: it is neither
// published nor removed. (Ours is moved aside, not removed, so that the
// other cannot be given its inode.)
TEST_F(HostFilesWholeFile, ATemporaryNameTakenOverIsNeitherPublishedNorRemoved) {
  const fs::path name = dir_ / "shot.png";
  host::TemporaryFile file = written(name);
  const fs::path temporary = file.path();
  fs::rename(temporary, dir_ / "aside");
  std::ofstream(temporary) << "planted";
  const std::string error = file.publish(name.string(), host::IfExists::replace);
  EXPECT_NE(error.find("was replaced by another file"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(name));
  file.discard();
  EXPECT_EQ(readFile(temporary), "planted");
  EXPECT_EQ(readFile(dir_ / "aside"), "ours");
}

}  // namespace
