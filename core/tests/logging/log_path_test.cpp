// Where the log files go: beside the program, or in the user's state directory when the program's
// own directory cannot be written.
#include "logging/log_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "log_test_fixture.h"

namespace qor::logging {
namespace {

using test::TempDir;

// Sets (or, with nullopt, clears) an environment variable for the scope, then restores it.
class ScopedEnv {
 public:
  // Keeps the name pointer without copying the text, so the name must outlive the object; the
  // string literals used here do.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before set runs, since changing the environment may invalidate what
    // getenv returned. A variable that was not set leaves old_ empty, and the destructor then
    // clears it again.
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  ~ScopedEnv() { set(old_); }
  // A copy would restore the variable a second time, at the end of its own scope.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void set(const std::optional<std::string>& value) {
    if (value) {
      // The 1 makes setenv replace an existing value; with 0 it would keep the old one.
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

  const char* name_;
  std::optional<std::string> old_;
};

TEST(LogPath, LogsDirectoryIsBesideTheProgram) {
  const char* bin_dir = std::getenv("QOR_TEST_BIN_DIR");  // set by ctest
  if (bin_dir == nullptr) GTEST_SKIP() << "QOR_TEST_BIN_DIR not set";
  // canonical resolves symbolic links and dots, so getCurrentPath has to return the resolved path
  // too.
  EXPECT_EQ(std::filesystem::path(getCurrentPath()), std::filesystem::canonical(bin_dir));
  EXPECT_EQ(getLogFilePath(), getCurrentPath() + "/logs");
  EXPECT_EQ(programBaseName(), "core_logging_tests");
}

struct DirCase {
  const char* name;
  bool program_dir_writable;
  std::optional<std::string> xdg_state_home;  // "<tmp>" is replaced by the test's directory
  std::optional<std::string> home;
  std::string expected;  // "<program>" or a path under "<tmp>"
};
void PrintTo(const DirCase& c, std::ostream* os) { *os << c.name; }

class ChooseLogDirTest : public ::testing::TestWithParam<DirCase> {};

TEST_P(ChooseLogDirTest, FallsBackToTheUserStateDirectory) {
  TempDir dir;
  const auto in_tmp = [&](std::optional<std::string> text) {
    // The marker is five characters long: "<tmp>/state" becomes the directory followed by
    // "/state". Text without the marker, such as the relative "state", and nullopt pass through
    // unchanged.
    if (text && text->starts_with("<tmp>")) text = dir.path().string() + text->substr(5);
    return text;
  };
  ScopedEnv xdg("XDG_STATE_HOME", in_tmp(GetParam().xdg_state_home));
  ScopedEnv home("HOME", in_tmp(GetParam().home));

  std::string program_dir = dir / "bin/logs";
  if (!GetParam().program_dir_writable) {
    // With a regular file at bin, bin/logs cannot be created even by root, whom permission bits
    // would not stop.
    test::WriteFile(dir / "bin", "a file where the program's directory should be");
  }
  // Dereferencing is fine because in_tmp returns nullopt only when given nullopt, and expected is
  // a plain string.
  const std::string expected = GetParam().expected == "<program>" ? program_dir : *in_tmp(GetParam().expected);

  EXPECT_EQ(chooseLogDir(program_dir), expected);
  if (GetParam().program_dir_writable) {
    // Nothing before the call made this directory, so chooseLogDir creates it while finding out
    // whether it can be used.
    EXPECT_TRUE(std::filesystem::is_directory(program_dir));
  }
}

// In the last case both variables are cleared and the program's directory cannot be made, yet it
// is still the answer: the function returns a path even when there is no place to write.
INSTANTIATE_TEST_SUITE_P(
    LogPath, ChooseLogDirTest,
    ::testing::Values(
        DirCase{"writable_program_dir", true, "<tmp>/state", "<tmp>/home", "<program>"},
        DirCase{"xdg_state_home", false, "<tmp>/state", "<tmp>/home", "<tmp>/state/QorManager/logs"},
        DirCase{"home_without_xdg", false, std::nullopt, "<tmp>/home", "<tmp>/home/.local/state/QorManager/logs"},
        DirCase{"relative_xdg_ignored", false, "state", "<tmp>/home", "<tmp>/home/.local/state/QorManager/logs"},
        DirCase{"nowhere_else", false, std::nullopt, std::nullopt, "<program>"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace qor::logging
