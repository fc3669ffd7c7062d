// gzip archives of old log files.
#include "logging/compress_log_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "log_test_fixture.h"

namespace qor::logging {
namespace {

using test::FileNames;
using test::TempDir;
using ::testing::StartsWith;

// Runs compressLogFile on real files in a temporary directory and judges it by what is left on
// disk: the archive alone after a success, the untouched source alone after a failure. Results
// come back as an Error that is false when nothing went wrong, so the tests check that first and
// the directory listing afterwards.
TEST(CompressLogFile, ReplacesTheFileWithAnArchiveOfTheSameModeAndContent) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < 20000; ++i) content += "line " + std::to_string(i) + "\n";  // several chunks
  test::WriteFile(dir / "a.log", content);
  // A new file under the common umask 022 would get 0644, so 0640 shows whether the mode was
  // really carried over.
  ASSERT_EQ(::chmod((dir / "a.log").c_str(), 0640), 0);

  ASSERT_FALSE(compressLogFile(dir / "a.log", dir / "a.log.gz"));

  EXPECT_EQ(FileNames(dir.path()), std::set<std::string>{"a.log.gz"});
  EXPECT_EQ(test::ReadGzip(dir / "a.log.gz"), content);
  struct stat status {};
  ASSERT_EQ(::stat((dir / "a.log.gz").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(CompressLogFile, FailuresLeaveTheSourceAndNoArchive) {
  TempDir dir;
  test::WriteFile(dir / "a.log", "keep me\n");

  const Error missing = compressLogFile(dir / "gone.log", dir / "gone.log.gz");
  EXPECT_EQ(missing.Text(), "failed to open log file: open " + (dir / "gone.log") + ": No such file or directory");

  const Error no_target_dir = compressLogFile(dir / "a.log", dir / "no/such/dir/a.log.gz");
  EXPECT_THAT(no_target_dir.Text(), StartsWith("failed to open compressed log file: open "));

  // Comparing the whole set also catches an empty gone.log.gz left behind by the first call.
  EXPECT_EQ(FileNames(dir.path()), std::set<std::string>{"a.log"});
  EXPECT_EQ(test::ReadFile(dir / "a.log"), "keep me\n");
}

}  // namespace
}  // namespace qor::logging
