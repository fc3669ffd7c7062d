// The daily log writer: rotation at a date change, gzip and pruning of old files on the mill
// thread, and the dates it reads from file names.
#include "logging/time_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "log_test_fixture.h"
#include "logging/log_path.h"

namespace qor::logging {
namespace {

using test::FakeClock;
using test::FileNames;
using test::LocalTime;
using test::LogName;
using test::ReadFile;
using test::ReadGzip;
using test::TempDir;
using test::WriteFile;

// Runs TimeWriter in a temporary directory under a clock the tests move, then checks file names,
// contents and the mill's messages on standard output. A Write after a date change rotates the
// file and starts the mill on its own thread, so WaitForMill has to come before a test looks at
// the results; calling millRunOnce directly needs no wait. The last part feeds names to
// timeFromName, which reads the date out of them.
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class TimeWriterTest : public ::testing::Test {
 protected:
  TempDir dir;
  // One second before midnight, so a step of two seconds is enough to change the date.
  FakeClock clock{LocalTime(2023, 11, 24, 23, 59, 59)};
};

TEST_F(TimeWriterTest, DateChangeClosesYesterdaysFileCompressesItAndStartsTodays) {
  TimeWriter writer(dir.path().string(), true, 30, clock.clock());
  ASSERT_FALSE(writer.Write("late\n").err);
  ASSERT_FALSE(writer.Write("later\n").err);

  ::testing::internal::CaptureStdout();
  clock.Set(LocalTime(2023, 11, 25, 0, 0, 1));
  const auto written = writer.Write("early\n");
  // The mill prints and changes the directory from its own thread. Without this wait the capture
  // could end too early and the listing could still show the uncompressed file.
  writer.WaitForMill();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

  ASSERT_FALSE(written.err) << written.err.Text();
  // The value is the number of bytes written: five letters and the newline.
  EXPECT_EQ(written.value, 6u);
  EXPECT_EQ(FileNames(dir.path()), (std::set<std::string>{LogName("20231124") + ".gz", LogName("20231125")}));
  EXPECT_EQ(ReadGzip(dir / (LogName("20231124") + ".gz")), "late\nlater\n");
  EXPECT_EQ(ReadFile(dir / LogName("20231125")), "early\n");
}

TEST_F(TimeWriterTest, ExistingFileOfTheDayIsAppendedTo) {
  WriteFile(dir / LogName("20231124"), "from an earlier run\n");
  TimeWriter writer(dir.path().string(), true, 30, clock.clock());
  ASSERT_FALSE(writer.Write("from this run\n").err);
  EXPECT_EQ(ReadFile(dir / LogName("20231124")), "from an earlier run\nfrom this run\n");
}

TEST_F(TimeWriterTest, OldFilesArePrunedAtTheNextRotationNeverAtStartUp) {
  // Prefix and extension are right and only the date is a digit short, so this name gets further
  // through the checks than notes.txt but must be kept just the same.
  const std::string seven_digits = programBaseName() + ".2023011.log";
  const std::set<std::string> strangers = {"notes.txt", seven_digits};
  WriteFile(dir / (LogName("20230101") + ".gz"), "31 days before the rotation");
  WriteFile(dir / (LogName("20230103") + ".gz"), "29 days before the rotation");
  for (const std::string& name : strangers) WriteFile(dir / name, "not a log");

  // At start-up the 2023-01-01 archive is already older than 30 days, and stays.
  clock.Set(LocalTime(2023, 1, 31, 12, 0, 0));
  TimeWriter writer(dir.path().string(), true, 30, clock.clock());
  ASSERT_FALSE(writer.Write("start\n").err);
  // Gives a mill run started by mistake the time to delete the archive; without the wait the next
  // check could pass too early.
  writer.WaitForMill();
  EXPECT_TRUE(FileNames(dir.path()).contains(LogName("20230101") + ".gz"));

  ::testing::internal::CaptureStdout();
  // Thirty days back from here is 2 January, which puts the archive of 1 January outside the limit
  // and that of 3 January inside it.
  clock.Set(LocalTime(2023, 2, 1, 0, 0, 1));
  ASSERT_FALSE(writer.Write("next day\n").err);
  writer.WaitForMill();
  const std::string out = ::testing::internal::GetCapturedStdout();

  std::set<std::string> expected = {LogName("20230103") + ".gz", LogName("20230131") + ".gz", LogName("20230201")};
  expected.insert(strangers.begin(), strangers.end());
  EXPECT_EQ(FileNames(dir.path()), expected);
  EXPECT_EQ(ReadGzip(dir / (LogName("20230131") + ".gz")), "start\n");
  for (const std::string& name : strangers) EXPECT_EQ(ReadFile(dir / name), "not a log") << name;

  // Each stranger gets an err1 and an err2 line; each archive one err1 line.
  EXPECT_THAT(out, ::testing::HasSubstr("err1(mismatched prefix)\nerr2(mismatched prefix)\n"));
  EXPECT_THAT(out, ::testing::HasSubstr("err1(mismatched date)\nerr2(mismatched extension)\n"));
  // These are the two archives placed by hand. The file of 31 January is still a plain .log when
  // the names are read, so it adds no line.
  EXPECT_EQ(Occurrences(out, "err1(mismatched extension)\n"), 2);
  // Two archives and two strangers fail the first reading of the name, as a .log file; only the
  // strangers also fail the second, as an archive.
  EXPECT_EQ(Occurrences(out, "err1("), 4);
  EXPECT_EQ(Occurrences(out, "err2("), 2);
}

TEST_F(TimeWriterTest, KeepingFilesForeverOnlyCompresses) {
  WriteFile(dir / LogName("20200101"), "years old\n");
  // A limit of 0 days turns pruning off, so even a file from 2020 is compressed and not deleted.
  TimeWriter writer(dir.path().string(), true, 0, clock.clock());
  ASSERT_FALSE(writer.millRunOnce());
  EXPECT_EQ(ReadGzip(dir / (LogName("20200101") + ".gz")), "years old\n");
  EXPECT_FALSE(FileNames(dir.path()).contains(LogName("20200101")));
}

TEST_F(TimeWriterTest, MillLeavesTheOpenFileAlone) {
  TimeWriter writer(dir.path().string(), true, 30, clock.clock());
  ASSERT_FALSE(writer.Write("open\n").err);
  ASSERT_FALSE(writer.millRunOnce());
  // Writing again after the mill run shows that the file is still in place under its name: had it
  // been compressed and removed, the text would be missing from the file read below.
  ASSERT_FALSE(writer.Write("still open\n").err);
  EXPECT_EQ(FileNames(dir.path()), std::set<std::string>{LogName("20231124")});
  EXPECT_EQ(ReadFile(dir / LogName("20231124")), "open\nstill open\n");
}

TEST_F(TimeWriterTest, EmptyDirectoryMeansTheTemporaryDirectory) {
  setenv("TMPDIR", dir.path().c_str(), 1);
  {
    // The inner block ends the writer's life while TMPDIR is still set, so it cannot look for the
    // directory after the variable is cleared.
    TimeWriter writer("", false, 0, clock.clock());
    ASSERT_FALSE(writer.Write("temporary\n").err);
  }
  unsetenv("TMPDIR");
  EXPECT_EQ(ReadFile(dir / LogName("20231124")), "temporary\n");
}

struct NameCase {
  const char* name;
  const char* file;
  const char* error;  // empty: parses to 2023-11-24 local midnight
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.file; }

class TimeFromNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(TimeFromNameTest, ReadsTheDateOrSaysWhatIsWrong) {
  const auto parsed = TimeWriter::timeFromName(GetParam().file, "QorManager.", ".log");
  // A success has an empty error text, so this one comparison covers good and bad names alike.
  EXPECT_EQ(parsed.err.Text(), GetParam().error);
  if (!parsed.err) {
    EXPECT_EQ(parsed.value, LocalTime(2023, 11, 24));
  }
}

// The eight digits are cut into 4, 2 and 2, so "20x31124" complains about the year "20x3". A month
// that is not a number counts as 0 and is then out of range, as "ab" shows. In "QorManager.log"
// the prefix and the extension both match but share the one dot, leaving no room for a date.
INSTANTIATE_TEST_SUITE_P(
    TimeWriter, TimeFromNameTest,
    ::testing::Values(
        NameCase{"plain", "QorManager.20231124.log", ""},
        NameCase{"other_program", "Other.20231124.log", "mismatched prefix"},
        NameCase{"archive", "QorManager.20231124.log.gz", "mismatched extension"},
        NameCase{"seven_digits", "QorManager.2023112.log", "mismatched date"},
        NameCase{"nine_digits", "QorManager.202311240.log", "mismatched date"},
        NameCase{"bare", "QorManager.log", "mismatched date"},
        NameCase{"year_not_a_number", "QorManager.20x31124.log", "parsing year \"20x3\": invalid syntax"},
        NameCase{"month_13", "QorManager.20231324.log", "parsing time \"2023-13-24 00:00:00\": month out of range"},
        NameCase{"day_0", "QorManager.20231100.log", "parsing time \"2023-11-00 00:00:00\": day out of range"},
        NameCase{"november_31", "QorManager.20231131.log", "parsing time \"2023-11-31 00:00:00\": day out of range"},
        NameCase{"month_not_a_number", "QorManager.2023ab24.log",
                 "parsing time \"2023-00-24 00:00:00\": month out of range"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace qor::logging
