#pragma once
// A connected pair of TCP sockets on loopback: `local` is the connection under test, `peer` is
// a raw socket that plays the other side from a script. Both sides run as coroutines on one
// io_context, bounded in time so that a codec that waits for ever fails the test instead of
// hanging it.

#include <gtest/gtest.h>

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "util/net/conn.h"

namespace qor::testing {

using Bytes = std::vector<std::uint8_t>;

// "05 01 00" → {0x05, 0x01, 0x00}.
Bytes Hex(const std::string& text);
// Text as octets.
Bytes Octets(const std::string& text);
// Octets joined in order.
Bytes Concat(std::initializer_list<Bytes> parts);
// A SOCKS5 CONNECT request for a name: 05 01 00 03, length, name, port ("01 BB").
Bytes ConnectToName(const std::string& name, const char* port);

// One step of the peer's script: send octets; read as many octets as `bytes` holds and record
// what arrived (fewer when the stream ends first); or wait a while.
struct Step {
  enum Kind { Send, Expect, Pause } kind;
  Bytes bytes;
  std::chrono::milliseconds pause{0};
};
inline Step Send(Bytes bytes) { return {Step::Send, std::move(bytes)}; }
inline Step Expect(Bytes bytes) { return {Step::Expect, std::move(bytes)}; }
inline Step Pause(std::chrono::milliseconds pause) { return {Step::Pause, {}, pause}; }

struct Transcript {
  std::vector<Bytes> received;  // one entry per Expect step
  Bytes trailing;               // what the local side wrote after the script ended
};

class Loopback {
 public:
  explicit Loopback(bool ipv6 = false);

  asio::io_context io;
  std::unique_ptr<net::Conn> local;
  asio::ip::tcp::socket peer{io};

  // Runs `local_side` and the peer's script to their ends (the local connection is closed when
  // local_side returns; the peer stops sending when its script ends). Fails the test when they
  // take longer than `limit`.
  Transcript Run(asio::awaitable<void> localSide, std::vector<Step> script,
                 std::chrono::seconds limit = std::chrono::seconds(10));

  // Expectations of a script, in the order the script reads them.
  static std::vector<Bytes> Expected(const std::vector<Step>& script);
};

}  // namespace qor::testing
