#include "support/simulator_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/bin_path.h"
#include "support/read_file.h"

namespace qor::test_support {

namespace {

constexpr auto kStartLimit = 60s;
constexpr int kAdminTimeoutSeconds = 10;

struct Url {
  std::string host;
  int port = 0;
  std::string path;
};

// "http://host:port/path", as the simulator writes its addresses.
Url ParseUrl(const std::string& url) {
  const std::size_t hostStart = url.find("//") + 2;
  const std::size_t pathStart = url.find('/', hostStart);
  const std::string authority = url.substr(hostStart, pathStart - hostStart);
  const std::size_t colon = authority.rfind(':');
  return {authority.substr(0, colon), std::stoi(authority.substr(colon + 1)), url.substr(pathStart)};
}

// Sends `request` to host:port and reads until the peer closes; "" on any failure.
std::string Exchange(const Url& url, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  // Bounds the sending and each single recv, not the exchange as a whole.
  const timeval timeout{kAdminTimeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(url.port));
  std::string answer;
  // The host must be a numeric IPv4 address, since inet_pton looks up no names. MSG_NOSIGNAL turns
  // a closed peer into a failed send instead of a SIGPIPE that would end the test.
  if (::inet_pton(AF_INET, url.host.c_str(), &address.sin_addr) == 1 &&
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}

}  // namespace

SimulatorProcess::SimulatorProcess(const std::vector<std::string>& options) {
  std::vector<std::string> args{
      BinPath("provider-sim").string(), "--account-port", "0", "--web-port", "0", "--upstream-port", "0"};
  args.insert(args.end(), options.begin(), options.end());
  const auto output = dir_.path() / "sim.out";
  if (!process_.Start({.args = args, .dir = dir_.path(), .out = ToFile(output), .err = WithOutput()})) {
    problem_ = "cannot run " + args.front() + " (build it first)";
  } else if (!WaitForEndpoints()) {
    problem_ = "provider-sim named no endpoints; its output: " + ReadFile(output);
  }
}

// Its first output line is a JSON object of its addresses.
bool SimulatorProcess::WaitForEndpoints() {
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream output(dir_.path() / "sim.out");
    std::string line;
    // Reaching end of file means the line feed is not there yet and the line may be half written,
    // so it is read again from a newly opened file in the next round.
    if (std::getline(output, line) && !output.eof()) {
      // With exceptions off, bad JSON gives a discarded value; the next line turns anything but an
      // object into null, so Ready() is false.
      endpoints_ = nlohmann::json::parse(line, nullptr, false);
      if (!endpoints_.is_object()) endpoints_ = nlohmann::json();
      return Ready();
    }
    if (process_.HasExited()) return false;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// The at() calls throw when the endpoints lack this entry, as they do after a failed start.
std::string SimulatorProcess::UpstreamAddress() const {
  return endpoints_.at("upstream").at("http").at(0).get<std::string>();
}

nlohmann::json SimulatorProcess::AdminRecord() const {
  const nlohmann::json answer = nlohmann::json::parse(Admin("GET"), nullptr, false);
  if (!answer.is_object() || !answer.contains("logins")) {
    throw std::runtime_error("provider-sim's admin route gave no logins");
  }
  return answer;
}

nlohmann::json SimulatorProcess::Logins() const { return AdminRecord()["logins"]; }

std::uint64_t SimulatorProcess::IdleCloses() const { return AdminRecord().value("idle_closes", std::uint64_t{0}); }

// The answer is dropped, so a failed request goes unnoticed here.
void SimulatorProcess::ClearLogins() const { (void)Admin("DELETE"); }

std::string SimulatorProcess::Admin(const std::string& method) const {
  const Url url = ParseUrl(endpoints_.at("admin").get<std::string>());
  const std::string answer = Exchange(url, method + " " + url.path + " HTTP/1.1\r\nHost: " + url.host + ":" +
                                               std::to_string(url.port) + "\r\nConnection: close\r\n\r\n");
  const std::size_t body = answer.find("\r\n\r\n");
  if (!answer.starts_with("HTTP/1.1 200 ") || body == std::string::npos) return {};
  return answer.substr(body + 4);
}

}  // namespace qor::test_support
