// The log facade end to end: what lands in the daily file and on standard error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "log_test_fixture.h"
#include "logging/log.h"

namespace qor::logging {
namespace {

using test::FakeClock;
using test::LocalTime;
using test::LogName;
using test::ReadFile;
using test::TempDir;
using ::testing::HasSubstr;

// Drives the LOG_ macros through the process-wide logger and reads back the daily file or the
// captured output streams. Setup comes first in each test, because it hands the logger its debug
// switch, directory and clock; the macros take none of these. The clock stands at 10:00 local time
// on 24 November 2023, which fixes both the time stamp in a line and the file name from
// todaysFile, until the last test moves it past midnight.
class FacadeTest : public ::testing::Test {
 protected:
  TempDir dir;
  FakeClock clock{LocalTime(2023, 11, 24, 10, 0, 0)};
  std::string todaysFile() const { return dir / LogName("20231124"); }
};

TEST_F(FacadeTest, LinesNameTheirCallerAndListTheValues) {
  logging::Setup(false, dir.path().string(), clock.clock());
  // The macro has to stay on the very next line: __LINE__ + 1 is the number it reports, and a line
  // put in between would break the expected text.
  const int error_line = __LINE__ + 1;
  LOG_ERROR("ERROR: ", Error("bad input"));
  const int info_line = __LINE__ + 1;
  // The first argument is not a format string. Its %s stays as it is, and the values follow it in
  // order with one space between them, the null pointer as <nil> and the vector in its own
  // brackets.
  LOG_INFO("accept error , ERR:%s", Error("closed"), nullptr, std::vector<int>{8080, 8081}, 3);

  EXPECT_EQ(ReadFile(todaysFile()), "[ERROR][facade_test.cpp:" + std::to_string(error_line) +
                                        "]2023/11/24 10:00:00 [ERROR:  bad input]\n"
                                        "[INFO][facade_test.cpp:" +
                                        std::to_string(info_line) +
                                        "]2023/11/24 10:00:00 [accept error , ERR:%s closed <nil> [8080 8081] 3]\n");
}

TEST_F(FacadeTest, LineWithoutAKnownCallerHasTheLevelOnly) {
  logging::Setup(false, dir.path().string(), clock.clock());
  // A default-constructed source_location stands for the unknown caller. The caller's bracket is
  // then left out altogether, not written empty.
  Write(Level::Info, std::source_location(), {"no caller"});
  EXPECT_EQ(ReadFile(todaysFile()), "[INFO]2023/11/24 10:00:00 [no caller]\n");
}

struct DebugCase {
  const char* name;
  bool debug;
  std::vector<std::string> expected_stderr;  // line starts, in order
  std::vector<std::string> expected_file;
};
void PrintTo(const DebugCase& c, std::ostream* os) { *os << c.name; }

class FacadeDebugTest : public FacadeTest, public ::testing::WithParamInterface<DebugCase> {};

TEST_P(FacadeDebugTest, DebugOutputDecidesWhatGoesToStandardError) {
  logging::Setup(GetParam().debug, dir.path().string(), clock.clock());
  ::testing::internal::CaptureStderr();
  LOG_DEBUG("connecting", 1);
  LOG_INFO("started");
  LOG_ERROR("failed");
  const std::string err = ::testing::internal::GetCapturedStderr();

  std::vector<std::string> err_lines;
  std::istringstream err_stream(err);
  for (std::string line; std::getline(err_stream, line);) err_lines.push_back(line);
  // ASSERT, not EXPECT: with more captured lines than expected ones, the loop below would index
  // past the end of expected_stderr.
  ASSERT_EQ(err_lines.size(), GetParam().expected_stderr.size()) << err;
  for (std::size_t i = 0; i < err_lines.size(); ++i) {
    EXPECT_THAT(err_lines[i], ::testing::StartsWith(GetParam().expected_stderr[i]));
  }

  const std::string file = ReadFile(todaysFile());
  for (const std::string& expected : GetParam().expected_file) EXPECT_THAT(file, HasSubstr(expected));
  // Holds for both cases: with debug output on, LOG_DEBUG reaches standard error but still not the
  // file.
  EXPECT_THAT(file, ::testing::Not(HasSubstr("DEBUG")));
}

INSTANTIATE_TEST_SUITE_P(
    Facade, FacadeDebugTest,
    ::testing::Values(DebugCase{"on",
                                true,
                                {"[DEBUG][facade_test.cpp:", "[INFO][facade_test.cpp:", "[ERROR][facade_test.cpp:"},
                                {" [started]\n", " [failed]\n"}},
                      DebugCase{"off", false, {"[ERROR][facade_test.cpp:"}, {" [started]\n", " [failed]\n"}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(FacadeTest, UncreatableDirectoryReportsEveryLineAndCarriesOn) {
  // Nothing, not even root, can make a directory in /proc.
  const std::string parent = "/proc/qor-logging-test-" + std::to_string(::getpid());
  logging::Setup(false, parent + "/logs", clock.clock());

  ::testing::internal::CaptureStdout();
  LOG_INFO("first");
  LOG_ERROR("second");
  const std::string out = ::testing::internal::GetCapturedStdout();

  // The parentheses of the message are escaped because they would otherwise form a group, and
  // [^\n]+ takes the system's error text, whatever its wording.
  const std::regex fail_line("write fail, msg\\(can't make directories for new logfile: mkdir " + parent +
                             ": [^\n]+\\)\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(out, match, fail_line)) << out;
  // The whole output has to be the same report twice, once for each logged line, so neither
  // failure is swallowed and nothing else is printed.
  EXPECT_EQ(out, match.str() + match.str());
}

TEST_F(FacadeTest, WriterRetriesAtEveryLineUntilTheFileCanBeOpened) {
  const std::string blocker = dir / "blocker";
  // A regular file in the place of a parent directory makes creating blocker/logs fail. Once it is
  // removed, the next line can make both directories and open the file without another Setup.
  test::WriteFile(blocker, "a file where the log directory should be");
  logging::Setup(false, blocker + "/logs", clock.clock());

  ::testing::internal::CaptureStdout();
  LOG_INFO("lost");
  std::filesystem::remove(blocker);
  LOG_INFO("kept");
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), ::testing::StartsWith("write fail, msg("));
  EXPECT_THAT(ReadFile(blocker + "/logs/" + LogName("20231124")), ::testing::EndsWith("]2023/11/24 10:00:00 [kept]\n"));
}

TEST_F(FacadeTest, ConcurrentLinesNeverMix) {
  logging::Setup(false, dir.path().string(), clock.clock());
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 300;
  const std::string long_text(200, 'x');  // long lines make a torn write more likely to show
  {
    // The jthread destructors join at the end of this block, so all workers have finished before
    // the file is read.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // The worker number is copied because t changes while the threads run; long_text can be a
      // reference because it outlives them.
      threads.emplace_back([t, &long_text] {
        for (int i = 0; i < kLinesEach; ++i) LOG_INFO("worker", t, "line", i, long_text);
      });
    }
  }

  const std::regex line_form(
      R"(\[INFO\]\[facade_test\.cpp:\d+\]2023/11/24 10:00:00 \[worker (\d+) line (\d+) x{200}\])");
  std::map<int, int> next_line_of_worker;
  std::istringstream file(ReadFile(todaysFile()));
  int count = 0;
  for (std::string line; std::getline(file, line); ++count) {
    std::smatch match;
    // regex_match has to cover the whole line, so a piece of another worker's line before, inside
    // or after it fails here.
    ASSERT_TRUE(std::regex_match(line, match, line_form)) << line;
    const int worker = std::stoi(match[1]);
    // A missing map entry starts at 0, so each worker's numbers must come as 0, 1, 2 and so on.
    // Lines of different workers may alternate freely, but those of one thread keep their order.
    EXPECT_EQ(std::stoi(match[2]), next_line_of_worker[worker]++) << "worker " << worker;
  }
  // 8 workers with 300 lines each make 2400; a lost line at a worker's end would only show here.
  EXPECT_EQ(count, kThreads * kLinesEach);
}

TEST_F(FacadeTest, CleanUpThreadDoesNotHoldUpExit) {
  // In this style the child process starts the test program afresh and runs this test up to the
  // statement below, instead of forking with whatever threads earlier tests left running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        logging::Setup(false, dir.path().string(), clock.clock());
        LOG_INFO("before midnight");
        clock.Set(LocalTime(2023, 11, 25, 0, 0, 1));
        LOG_INFO("after midnight");  // rotates and wakes the clean-up thread
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qor::logging
