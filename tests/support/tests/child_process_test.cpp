// The shared launcher with real programs (sh, sleep): how a child ended, where its streams go,
// its working directory and open-file limit, and that it ends with the thread that started it.

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/read_file.h"
#include "support/temp_dir.h"

namespace qor::test_support {
namespace {

struct EndCase {
  const char* name;
  std::string script;
  int status;
  std::string ended;
};

class ChildEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ChildEndTest, StatusAndDescription) {
  const EndCase& c = GetParam();
  ChildProcess child({.args = {"sh", "-c", c.script}});
  ASSERT_TRUE(child.Started()) << child.Problem();
  EXPECT_EQ(child.Wait(20s), c.status);
  EXPECT_EQ(child.HowItEnded(), c.ended);
}

INSTANTIATE_TEST_SUITE_P(Launcher, ChildEndTest,
                         ::testing::Values(EndCase{"Clean", "exit 0", 0, "exit status 0"},
                                           EndCase{"Failed", "exit 3", 3, "exit status 3"},
                                           EndCase{"Terminated", "kill -TERM $$", 128 + 15, "signal 15"}),
                         [](const ::testing::TestParamInfo<EndCase>& test) { return std::string(test.param.name); });

TEST(Launcher, ProgramThatIsNotThereIsNamed) {
  ChildProcess child;
  EXPECT_FALSE(child.Start({.args = {"qor-no-such-program"}}));
  EXPECT_NE(child.Problem().find("qor-no-such-program"), std::string::npos) << child.Problem();
  EXPECT_FALSE(child.Start({.args = {"/nonexistent/qor-no-such-program"}}));
  EXPECT_NE(child.Problem().find("No such file"), std::string::npos) << child.Problem();
  EXPECT_EQ(child.HowItEnded(), "");
}

TEST(Launcher, StreamsDirectoryAndOpenFileLimit) {
  TempDir dir;
  const std::string script = "pwd; ulimit -Sn; ulimit -Hn; cat; echo to-error >&2";
  ChildProcess child(
      {.args = {"sh", "-c", script}, .dir = dir.path(), .out = ToPipe(), .err = WithOutput(), .openFiles = 64});
  ASSERT_TRUE(child.Started()) << child.Problem();
  // Standard input is /dev/null, so cat ends at once.
  EXPECT_EQ(child.ReadAll(20s), std::filesystem::canonical(dir.path()).string() + "\n64\n64\nto-error\n");
  EXPECT_EQ(child.Wait(20s), 0);
}

TEST(Launcher, OutputAppendedToAFile) {
  TempDir dir;
  const std::string file = dir / "out.txt";
  for (const char* word : {"one", "two"}) {
    ChildProcess child({.args = {"echo", word}, .out = ToFile(file), .err = Discard()});
    EXPECT_EQ(child.Wait(20s), 0);
  }
  EXPECT_EQ(ReadFile(file), "one\ntwo\n");
}

TEST(Launcher, EndsWithTheThreadThatStartedIt) {
  ChildProcess child;
  std::thread starter([&child] { child.Start({.args = {"sleep", "60"}, .endsWithParent = true}); });
  starter.join();
  ASSERT_TRUE(child.Started()) << child.Problem();
  EXPECT_EQ(child.Wait(20s), 128 + 15);
}

TEST(Launcher, StopEndsAProgramThatIgnoresTerm) {
  ChildProcess child(
      {.args = {"sh", "-c", "trap '' TERM; echo ready; while :; do sleep 1; done"}, .out = ToPipe(), .grace = 100ms});
  ASSERT_EQ(child.ReadLine(20s), "ready\n");
  EXPECT_EQ(child.Stop(), 128 + 9);
  EXPECT_EQ(child.HowItEnded(), "signal 9");
}

}  // namespace
}  // namespace qor::test_support
