// The control API's per-install secret file.

#include "secret/api_secret.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <regex>
#include <string>
#include <vector>

namespace qor::secret {
namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own. The "data" folder under it is not made here, so creating
// a secret there must also create the parent.
class ApiSecretTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array and is
    // copied to dir_ only afterwards.
    char name[] = "/tmp/qor-secret-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path File() const { return dir_ / "data" / kApiSecretFileName; }
  void Write(const std::string& text, fs::perms mode) const {
    fs::create_directories(File().parent_path());
    std::ofstream(File()) << text;
    // Set after writing, so the process's umask has no say in the final mode.
    fs::permissions(File(), mode);
  }
  fs::perms Mode() const { return fs::status(File()).permissions() & fs::perms::mask; }

  fs::path dir_;
};

TEST_F(ApiSecretTest, AMissingFileGetsARandomOwnerOnlySecretThatLaterCallsRead) {
  const ApiSecret first = LoadOrCreateApiSecret(File());
  ASSERT_EQ(first.error, "");
  // regex_match covers the whole string, so a trailing newline in the value would fail.
  EXPECT_TRUE(std::regex_match(first.value, std::regex("[0-9a-f]{64}")));
  EXPECT_EQ(Mode(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(LoadOrCreateApiSecret(File()).value, first.value);
  // Another install (another directory) gets its own.
  EXPECT_NE(LoadOrCreateApiSecret(dir_ / "other" / kApiSecretFileName).value, first.value);
}

TEST_F(ApiSecretTest, AnExistingSecretIsKeptAndAWideModeIsNarrowed) {
  const std::string stored(64, 'a');
  Write(stored + "\n", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(LoadOrCreateApiSecret(File()).value, stored);
  EXPECT_EQ(Mode(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ApiSecretTest, AFileThatHoldsNoSecretIsReplaced) {
  // In turn: nothing, too short, the right length but not lowercase hex, and one character short
  // of 64.
  for (const std::string& bad : std::vector<std::string>{"", "short", std::string(64, 'G'), std::string(63, 'a')}) {
    SCOPED_TRACE(bad);
    Write(bad, fs::perms::owner_read | fs::perms::owner_write);
    const ApiSecret secret = LoadOrCreateApiSecret(File());
    ASSERT_EQ(secret.error, "");
    EXPECT_TRUE(std::regex_match(secret.value, std::regex("[0-9a-f]{64}")));
  }
}

TEST_F(ApiSecretTest, CallersRacingOnAMissingFileGetTheSameSecret) {
  for (int round = 0; round < 20; ++round) {
    // Removing a file that is not there is no error, so the first round needs no special case.
    fs::remove(File());
    std::vector<std::future<ApiSecret>> callers;
    for (int i = 0; i < 4; ++i) {
      // The async policy gives each caller its own thread; a deferred call would run only at get()
      // and there would be no race.
      callers.push_back(std::async(std::launch::async, [this] { return LoadOrCreateApiSecret(File()); }));
    }
    std::vector<std::string> values;
    for (auto& caller : callers) values.push_back(caller.get().value);
    for (const std::string& value : values) EXPECT_EQ(value, values.front()) << "round " << round;
    // Four empty values would also be equal, so the length is checked as well.
    EXPECT_EQ(values.front().size(), 64u);
  }
}

TEST_F(ApiSecretTest, AnUnwritableDirectoryIsAnErrorValue) {
  if (::geteuid() == 0) {
    // root writes anywhere: make the parent a file instead.
    std::ofstream(dir_ / "data") << "x";
  } else {
    fs::create_directories(File().parent_path());
    // Without write permission the directory can be searched, but no file can be created in it.
    fs::permissions(File().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  }
  const ApiSecret secret = LoadOrCreateApiSecret(File());
  // Failure is reported by an empty value with a text in error, not by an exception.
  EXPECT_EQ(secret.value, "");
  EXPECT_NE(secret.error, "");
}

}  // namespace
}  // namespace qor::secret
