/*
 * Starts the core inside a network namespace and talks to it from there. The constructor writes
 * the account's file, spawns the program and polls it until it serves, so a constructed object is
 * ready for requests. Each request enters the namespace for its duration, while the secret, the
 * output and the stored configuration are read straight from the working directory.
 */
#include "core_in_namespace.h"

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/bin_path.h"
#include "support/read_file.h"

namespace qor::Api::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

CoreInNamespace::CoreInNamespace(const NetworkNamespace& ns, const std::string& proxy_json) : ns_(ns) {
  fs::create_directories(work_dir_.path() / "config" / "tester");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the core starts. The directory name has to match the user passed to the program below.
  std::ofstream(work_dir_.path() / "config" / "tester" / "proxy.json", std::ios::binary) << proxy_json;
  if (!ns_.Spawn(process_, test_support::BinPath("qor-core"), {"tester", "secret", std::to_string(kApiPort)},
                 work_dir_.path(), work_dir_.path() / "core.out")) {
    throw std::runtime_error("cannot start qor-core in " + ns_.Name());
  }
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  // Until the core listens, a request has status 0 and the loop goes on. An exit of the program
  // ends the wait early, without using up the 15 seconds.
  while (Get("127.0.0.1", "/getProxyList").status != 200) {
    if (process_.HasExited() || std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("qor-core did not serve in " + ns_.Name() + ": " + Output());
    }
    std::this_thread::sleep_for(20ms);
  }
}

Answer CoreInNamespace::Get(const std::string& host, const std::string& target,
                            const std::multimap<std::string, std::string>& headers) const {
  Answer answer;
  ns_.Within([&] { answer = Request(host, kApiPort, "GET", target, headers); });
  return answer;
}

std::string CoreInNamespace::Secret() const {
  return test_support::ReadFile(work_dir_.path() / "api_secret").substr(0, 64);
}

std::string CoreInNamespace::Output() const { return test_support::ReadFile(work_dir_.path() / "core.out"); }

std::string CoreInNamespace::ConfigFileText() const {
  return test_support::ReadFile(work_dir_.path() / "config" / "tester" / "proxy.json");
}

int CountOf(const std::string& text, const std::string& needle) {
  int count = 0;
  // Moves on by the needle's length, so overlapping matches count once: "aa" is found once in
  // "aaa". The needle must not be empty.
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++count;
  return count;
}

}  // namespace qor::Api::testing
