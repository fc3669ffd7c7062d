// The provider-sim program as scripts start it: one JSON line naming its endpoints, then service
// until SIGTERM.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sim_fixture.h"

extern char** environ;

namespace provsim {
namespace {

struct Child {
  pid_t pid = -1;
  int stdout_fd = -1;
};

Child Spawn(std::vector<std::string> args) {
  const std::string program = (test::BuiltDataDir().parent_path() / "provider-sim").string();
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int pipe_fds[2];
  EXPECT_EQ(pipe(pipe_fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  Child child;
  EXPECT_EQ(posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0) << program;
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  child.stdout_fd = pipe_fds[0];
  return child;
}

// The first line of the child's output, waiting at most 10 seconds.
std::string FirstLine(const Child& child) {
  std::string line;
  char octet;
  while (line.find('\n') == std::string::npos) {
    pollfd ready{child.stdout_fd, POLLIN, 0};
    if (poll(&ready, 1, 10'000) != 1 || read(child.stdout_fd, &octet, 1) != 1) break;
    line += octet;
  }
  return line;
}

int ExitStatus(Child& child) {
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.stdout_fd);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, PrintsItsEndpointsServesAndStopsOnSigterm) {
  Child child = Spawn({"--account-port", "0", "--web-port", "0", "--upstream-port", "0"});
  const auto endpoints = nlohmann::json::parse(FirstLine(child), nullptr, false);
  ASSERT_TRUE(endpoints.is_object());
  for (const char* key : {"account_service", "web_api", "upstream", "continents", "admin", "demo_account"}) {
    EXPECT_TRUE(endpoints.contains(key)) << key;
  }
  EXPECT_EQ(endpoints["demo_account"], "demo");
  EXPECT_EQ(endpoints["upstream"]["http"].size(), 4u);
  EXPECT_EQ(endpoints["upstream"]["socks5"], endpoints["upstream"]["http"]);

  httplib::Client client(endpoints["account_service"].get<std::string>());
  auto login = client.Post("/api/login", test::AppHeaders(),
                           httplib::Params{{"username", "demo"}, {"password", "demo-pass-2024"}});
  ASSERT_TRUE(login);
  EXPECT_EQ(nlohmann::json::parse(login->body)["code"], 1);

  kill(child.pid, SIGTERM);
  EXPECT_EQ(ExitStatus(child), 0);
}

TEST(Program, FailsWhenAPortIsTaken) {
  std::uint16_t taken = 0;
  const int holder = test::ListenOnFreeLoopbackPort(taken);
  Child child = Spawn({"--account-port", std::to_string(taken), "--web-port", "0", "--upstream-port", "0"});
  EXPECT_EQ(ExitStatus(child), 1);
  close(holder);
}

TEST(Program, RejectsUnknownOptions) {
  Child child = Spawn({"--no-such-option"});
  EXPECT_EQ(ExitStatus(child), 2);
}

}  // namespace
}  // namespace provsim
