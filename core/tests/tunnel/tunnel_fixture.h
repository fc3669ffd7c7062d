#pragma once
// What the end-to-end tests share: the proxies under test, loopback targets, and opening ports.

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>

#include "support/child_process.h"
#include "support/simulator_process.h"
#include "test_servers.h"
#include "tunnel/tcp_proxy.h"

namespace qor::tunnel_test {

using test_support::ProgramRun;
using test_support::RunProgram;

// The proxies live as long as the program, as the product's do: connection tasks still ending on
// the I/O threads must never meet a destroyed one. `fastDeadlines` shortens waiting for the
// upstream's answer, so that an upstream that never answers fails at once.
inline CommonTcp::Proxy& SharedProxy(const std::string& serviceType, bool fastDeadlines = false) {
  static std::mutex mu;
  static std::map<std::pair<std::string, bool>, CommonTcp::Proxy*> proxies;
  std::lock_guard lock(mu);
  CommonTcp::Proxy*& proxy = proxies[{serviceType, fastDeadlines}];
  if (proxy == nullptr) {
    CommonTcp::TunnelSettings settings;
    if (fastDeadlines) settings.upstreamAnswerTimeout = std::chrono::milliseconds(300);
    proxy = new CommonTcp::Proxy(settings);
    qor::Proxy::Config config;
    config.ProxyServiceType = serviceType;
    proxy->SetProxyConfig(config);
  }
  return *proxy;
}

// Opens one port of the proxy with these settings on 127.0.0.1 (a new port, as ChangeProxy opens
// them); returns it, or 0.
inline int OpenPort(CommonTcp::Proxy& proxy, qor::Proxy::ItemConfig item) {
  static std::atomic<std::int64_t> nextIndex{1000};
  for (int attempt = 0; attempt < 20; ++attempt) {
    item.Index = nextIndex++;
    item.Port = FreePort();
    item.Multiply = 1;
    (void)proxy.ChangeProxy(item);
    const auto channel = proxy.GetProxyManager().Channel(item.Port);
    if (channel && channel->IsListening() && channel->index() == item.Index) return static_cast<int>(item.Port);
  }
  return 0;
}

// The simulator as the upstream of the end-to-end tests, started once per test program.
inline test_support::SimulatorProcess& Sim() {
  static test_support::SimulatorProcess sim;
  return sim;
}

inline LoopbackServer& EchoTarget() {
  static LoopbackServer server(Echo);
  return server;
}

inline LoopbackServer& HttpTarget() {
  static LoopbackServer server(HttpHeadEcho);
  return server;
}

// The demo account of the simulator, zone qor, country US, rotating.
inline qor::Proxy::ItemConfig DemoItem() {
  qor::Proxy::ItemConfig item;
  item.Username = "demo";
  item.Password = "demo-pass-2024";
  item.Zone = "qor";
  item.Country = "US";
  item.ProxyUrl = Sim().UpstreamAddress();
  return item;
}

inline std::string RandomOctets(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string octets(size, '\0');
  for (char& c : octets) c = static_cast<char>(random());
  return octets;
}

}  // namespace qor::tunnel_test
