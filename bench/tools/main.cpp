// qor-bench: the load generator and its stand-in servers.
//
//   qor-bench target PORT
//   qor-bench upstream PORT
//   qor-bench relay-copy PORT UPSTREAM_HOST:PORT
//   qor-bench relay-splice PORT UPSTREAM_HOST:PORT
//   qor-bench relay-socks5 PORT UPSTREAM_HOST:PORT
//   qor-bench load SCENARIO --proxy H:P --target H:P [--client connect|connect-auth|socks5]
//             [--pids P,P] [--seconds S] [--workers N] [--tunnels N] [--step OCTETS]
//     SCENARIO: setup | download | upload | idle | requests. Prints one line of JSON.

#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "bench_net.h"
#include "scenarios.h"
#include "servers.h"

namespace {

using namespace qor::bench;

int Usage() {
  std::cerr
      << "usage: qor-bench target|upstream PORT | relay-copy|relay-splice|relay-socks5 PORT UPSTREAM |\n"
         "       load setup|download|upload|idle|requests --proxy H:P --target H:P [--client connect|connect-auth|socks5]\n"
         "            [--pids P,P] [--seconds S] [--workers N] [--tunnels N] [--step OCTETS]\n";
  return 2;
}

std::uint16_t Port(const std::string& text) {
  const int port = std::stoi(text);
  if (port <= 0 || port >= 32768) throw std::invalid_argument("port must be 1 … 32767");
  return static_cast<std::uint16_t>(port);
}

std::vector<pid_t> Pids(const std::string& text) {
  std::vector<pid_t> pids;
  std::istringstream list(text);
  for (std::string item; std::getline(list, item, ',');) {
    if (!item.empty()) pids.push_back(static_cast<pid_t>(std::stol(item)));
  }
  return pids;
}

ClientKind Kind(const std::string& text) {
  if (text == "connect") return ClientKind::Connect;
  if (text == "connect-auth") return ClientKind::ConnectWithAuth;
  if (text == "socks5") return ClientKind::Socks5;
  throw std::invalid_argument("unknown client " + text);
}

int Load(int argc, char** argv) {
  const std::string scenario = argv[2];
  std::map<std::string, std::string> flags;
  for (int i = 3; i + 1 < argc; i += 2) flags[argv[i]] = argv[i + 1];
  if (!flags.count("--proxy") || !flags.count("--target")) return Usage();
  ScenarioOptions options;
  options.plan.proxy = ParseEndpoint(flags["--proxy"]);
  options.plan.target = ParseEndpoint(flags["--target"]);
  if (flags.count("--client")) options.plan.kind = Kind(flags["--client"]);
  if (flags.count("--pids")) options.proxyPids = Pids(flags["--pids"]);
  if (flags.count("--seconds")) {
    options.duration = std::chrono::milliseconds(static_cast<long>(std::stod(flags["--seconds"]) * 1000));
  }
  if (flags.count("--workers")) options.workers = std::stoul(flags["--workers"]);
  if (flags.count("--tunnels")) options.tunnels = std::stoul(flags["--tunnels"]);
  if (flags.count("--step")) options.plan.step = std::stoul(flags["--step"]);
  RaiseOpenFileLimit();
  nlohmann::json result;
  if (scenario == "setup") {
    result = RunSetup(options);
  } else if (scenario == "download" || scenario == "upload") {
    result = RunBulk(options, scenario == "download");
  } else if (scenario == "idle") {
    result = RunIdle(options);
  } else if (scenario == "requests") {
    result = RunRequests(options);
  } else {
    return Usage();
  }
  std::cout << result.dump() << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  try {
    if (command == "target") return RunTarget(Port(argv[2]));
    if (command == "upstream") return RunUpstream(Port(argv[2]));
    if (command == "relay-copy" && argc >= 4) return RunCopyRelay(Port(argv[2]), argv[3]);
    if (command == "relay-splice" && argc >= 4) return RunSpliceRelay(Port(argv[2]), argv[3]);
    if (command == "relay-socks5" && argc >= 4) return RunSocks5Relay(Port(argv[2]), argv[3]);
    if (command == "load") return Load(argc, argv);
  } catch (const std::exception& fault) {
    std::cerr << "qor-bench: " << fault.what() << "\n";
    return 1;
  }
  return Usage();
}
