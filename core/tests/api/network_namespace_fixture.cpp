/*
 * Makes throwaway network namespaces by running the ip program and ties each one's deletion to an
 * object's lifetime. Setup and teardown commands go through RunIp. Make hands out an object only
 * for a namespace that exists and has lo up, so the other methods rely on the name and on ip being
 * installed. Within takes a thread of this process inside, while Spawn starts a separate program
 * there.
 */
#include "network_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <thread>

namespace qor::Api::testing {

namespace fs = std::filesystem;

namespace {

fs::path IpProgram() {
  for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
    if (fs::exists(path)) return path;
  }
  return {};
}

// The pid keeps test processes that run side by side apart, the counter the namespaces of one
// process: pid 4321 gives qor-test-4321-0, then qor-test-4321-1.
std::string UniqueName() {
  static std::atomic<int> counter{0};
  return "qor-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

bool RunIp(const std::vector<std::string>& args) {
  const fs::path ip = IpProgram();
  if (ip.empty()) return false;
  std::vector<std::string> words{ip.string()};
  words.insert(words.end(), args.begin(), args.end());
  ChildProcess child;
  if (!child.Start({.args = words, .dir = "/", .out = test_support::Discard(), .err = test_support::WithOutput()})) {
    return false;
  }
  return child.Wait(test_support::kNoLimit) == 0;
}

std::unique_ptr<NetworkNamespace> NetworkNamespace::Make(std::string& reason) {
  if (::geteuid() != 0) {
    reason = "network namespaces need root";
    return nullptr;
  }
  if (IpProgram().empty()) {
    reason = "the ip program (iproute2) is not installed";
    return nullptr;
  }
  const std::string name = UniqueName();
  if (!RunIp({"netns", "add", name})) {
    reason = "\"ip netns add\" failed: this machine does not allow network namespaces";
    return nullptr;
  }
  // From here the object owns the namespace: if lo does not come up, returning nullptr destroys
  // the object, which deletes the namespace.
  std::unique_ptr<NetworkNamespace> made(new NetworkNamespace(name));
  if (!made->Ip({"link", "set", "lo", "up"})) {
    reason = "cannot bring lo up in a new namespace";
    return nullptr;
  }
  return made;
}

NetworkNamespace::~NetworkNamespace() { (void)RunIp({"netns", "del", name_}); }

bool NetworkNamespace::Ip(const std::vector<std::string>& args) const {
  std::vector<std::string> words{"-n", name_};
  words.insert(words.end(), args.begin(), args.end());
  return RunIp(words);
}

// setns moves only the calling thread, so a short-lived thread enters and the caller stays where
// it was. An exception that left the thread would end the process, so it is caught there and
// thrown again here after the join.
void NetworkNamespace::Within(const std::function<void()>& work) const {
  std::exception_ptr failure;
  std::thread thread([&] {
    try {
      const int fd = ::open(("/var/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) throw std::runtime_error("cannot enter namespace " + name_);
      ::close(fd);
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  thread.join();
  if (failure) std::rethrow_exception(failure);
}

bool NetworkNamespace::Spawn(ChildProcess& child, const fs::path& program, const std::vector<std::string>& args,
                             const fs::path& work_dir, const fs::path& output) const {
  std::vector<std::string> words{IpProgram().string(), "netns", "exec", name_, program.string()};
  words.insert(words.end(), args.begin(), args.end());
  return child.Start(
      {.args = words, .dir = work_dir, .out = test_support::ToFile(output), .err = test_support::WithOutput()});
}

TwoMachines MakeTwoMachines(std::string& reason) {
  TwoMachines machines;
  auto server = NetworkNamespace::Make(reason);
  if (!server) return machines;
  auto client = NetworkNamespace::Make(reason);
  if (!client) return machines;
  // The peer end is created straight inside the client's namespace. The chain stops at the first
  // command that fails.
  const bool joined =
      server->Ip({"link", "add", "qor0", "type", "veth", "peer", "name", "qor1", "netns", client->Name()}) &&
      server->Ip({"addr", "add", std::string(TwoMachines::kServerAddress) + "/24", "dev", "qor0"}) &&
      server->Ip({"link", "set", "qor0", "up"}) &&
      client->Ip({"addr", "add", std::string(TwoMachines::kClientAddress) + "/24", "dev", "qor1"}) &&
      client->Ip({"link", "set", "qor1", "up"});
  if (!joined) {
    reason = "cannot join two namespaces with a veth pair";
    return machines;
  }
  // Handed over only now, so the result holds both or neither; on the early returns the local
  // pointers delete what was made.
  machines.server = std::move(server);
  machines.client = std::move(client);
  return machines;
}

}  // namespace qor::Api::testing
