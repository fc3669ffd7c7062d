#pragma once
// Shared test helpers: a simulator on free loopback ports, the App's request headers, a blocking
// TCP client with time-outs, and the App's payload decryption written from its description.

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "simulator.h"

namespace provsim::test {

// Where the build put the simulator's data (accounts and areas).
std::filesystem::path BuiltDataDir();

// The headers the App sends with every request.
httplib::Headers AppHeaders();

// The App's decryptPayload, for checking what the account service hands out; nothing when a
// step meets text that is not base64.
std::optional<std::string> DecryptLikeTheApp(const std::string& payload, const std::string& key);

class SimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Options for a simulator on free ports with the built data; tests may change them first.
  virtual void Configure(Options&) {}

  nlohmann::json Endpoint(const std::string& name) const { return endpoints_.at(name); }
  std::string Upstream(const std::string& region = "common") const {
    return endpoints_.at("continents").at(region).get<std::string>();
  }
  httplib::Client AccountClient() const;
  httplib::Client WebClient() const;
  // POSTs a form with the App's headers; the decoded envelope.
  nlohmann::json PostForm(httplib::Client& client, const std::string& path, const httplib::Params& form) const;
  nlohmann::json AdminLogins() const;

  std::unique_ptr<Simulator> sim_;
  nlohmann::json endpoints_;
};

// A plain TCP client with 5-second time-outs; every failure fails the test.
class TcpClient {
 public:
  explicit TcpClient(const std::string& host_port);
  ~TcpClient();

  void Send(const std::string& octets);
  std::string ReadExactly(std::size_t count);
  // A whole HTTP answer: head, then Content-Length octets of body.
  std::string ReadHttpAnswer();
  // The body of an HTTP answer read with ReadHttpAnswer.
  static std::string BodyOf(const std::string& answer);
  // True when the peer ended the connection (read returns nothing within the time-out).
  bool PeerClosed();

 private:
  std::string ReadSome();
  int fd_ = -1;
  std::string pending_;
};

// A loopback server that accepts one connection, records the head it receives and answers 200.
class HeadRecorder {
 public:
  HeadRecorder();
  ~HeadRecorder();
  std::string Address() const;
  // Waits (bounded) for the recorded head.
  std::string Head();

 private:
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::string head_;
  std::thread thread_;
};

// A listening socket on a free loopback port; the descriptor, and the port through `port`.
int ListenOnFreeLoopbackPort(std::uint16_t& port);

// Wire helpers.
std::string BasicAuthorization(const std::string& user, const std::string& password);
std::string Socks5UserPass(const std::string& user, const std::string& password);
std::string Socks5ConnectDomain(const std::string& host, std::uint16_t port);

}  // namespace provsim::test
