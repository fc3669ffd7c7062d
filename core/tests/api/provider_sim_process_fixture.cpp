/*
 * Starts the simulator as a child process and learns its addresses from the first line it prints,
 * which the constructor waits for. The later calls depend on those addresses: logins are fetched
 * over HTTP from the account service, while the echo request goes through whichever proxy port the
 * caller names.
 */
#include "provider_sim_process.h"

#include <chrono>
#include <fstream>
#include <httplib.h>
#include <stdexcept>
#include <thread>

namespace qor::Api::testing {

using namespace std::chrono_literals;

ProviderSim::ProviderSim() {
  const auto output = dir_.path() / "sim.out";
  // Port 0 lets the system choose free ports, so the real ones are known only from the output.
  if (!process_.Spawn(TestBinary("provider-sim"),
                      {"--account-port", "0", "--web-port", "0", "--upstream-port", "0"}, dir_.path(), output) ||
      !WaitForEndpoints()) {
    throw std::runtime_error("provider-sim did not start; see " + output.string());
  }
}

// Its first output line is a JSON object of its addresses.
bool ProviderSim::WaitForEndpoints() {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream output(dir_.path() / "sim.out");
    std::string line;
    // Reaching end of file means the newline is not there yet and the line may be half written, so
    // the file is opened and read afresh next round.
    if (std::getline(output, line) && !output.eof()) {
      endpoints_ = nlohmann::json::parse(line, nullptr, false);
      return endpoints_.is_object();
    }
    // Checked after the read, so a complete line already found counts even if the process has
    // ended.
    if (process_.HasExited()) return false;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

std::string ProviderSim::UpstreamAddress() const { return endpoints_["continents"]["common"].get<std::string>(); }

nlohmann::json ProviderSim::Logins() const {
  httplib::Client client(endpoints_["account_service"].get<std::string>());
  client.set_read_timeout(10);
  const auto answer = client.Get("/admin/upstream-logins");
  if (!answer || answer->status != 200) return nlohmann::json();
  return nlohmann::json::parse(answer->body, nullptr, false)["logins"];
}

nlohmann::json EchoThroughProxy(std::int64_t port) {
  httplib::Client client("ip.sim", 80);
  client.set_proxy("127.0.0.1", static_cast<int>(port));
  client.set_connection_timeout(5);
  client.set_read_timeout(20);
  const auto answer = client.Get("/");
  if (!answer || answer->status != 200) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(answer->body, nullptr, false);
}

}  // namespace qor::Api::testing
