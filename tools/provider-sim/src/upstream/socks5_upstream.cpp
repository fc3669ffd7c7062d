#include "upstream/socks5_upstream.h"

#include <algorithm>

#include "upstream/tunnel.h"

namespace provsim {
namespace {

constexpr char kVersion = 0x05;
constexpr char kMethodUserPassword = 0x02;
// The cast is explicit because 0xFF is outside the range of a signed char; the octet sent is the
// same either way.
constexpr char kNoAcceptableMethod = static_cast<char>(0xFF);
constexpr char kAuthVersion = 0x01;
constexpr char kCommandConnect = 0x01;

// Based on char, so that a code fits straight into the octet string ReplyOf builds.
enum Reply : char {
  kSucceeded = 0x00,
  kGeneralFailure = 0x01,
  kNotAllowed = 0x02,
  kHostUnreachable = 0x04,
  kConnectionRefused = 0x05,
  kCommandNotSupported = 0x07,
  kAddressTypeNotSupported = 0x08,
};

// The bound address is not meaningful here: 0.0.0.0:0.
std::string ReplyOf(Reply code) { return std::string{kVersion, code, 0x00, 0x01, 0, 0, 0, 0, 0, 0}; }

std::string CommandName(char command) {
  switch (command) {
    case 0x01:
      return "CONNECT";
    case 0x02:
      return "BIND";
    case 0x03:
      return "UDP ASSOCIATE";
    default:
      return "command " + std::to_string(static_cast<unsigned char>(command));
  }
}

// Two-octet answers of the method selection and the sub-negotiation. Built outside the coroutines:
// GCC 12 cannot take an initializer list inside a co_await expression.
std::string TwoOctets(char first, char second) { return std::string{first, second}; }

// One length-prefixed field: a length octet, then that many octets.
awaitable<qor::Result<std::string>> ReadShortField(BufferedStream& client) {
  auto length = co_await client.ReadExactly(1, DeadlineIn(kMessageTimeout));
  if (length.err) co_return length;
  // The cast keeps lengths of 128 and more positive; as a signed char, 200 would be negative and
  // turn into a huge size.
  co_return co_await client.ReadExactly(static_cast<unsigned char>(length.value[0]), DeadlineIn(kMessageTimeout));
}

// DST.ADDR by its type; nothing (and the reply to send) for a type this server does not take.
awaitable<qor::Result<std::string>> ReadDestinationHost(BufferedStream& client, char address_type) {
  const auto deadline = DeadlineIn(kMessageTimeout);
  // A host name brings its own length octet, unlike the two address types below, whose size is
  // fixed.
  if (address_type == 0x03) co_return co_await ReadShortField(client);
  if (address_type != 0x01 && address_type != 0x04) {
    co_return qor::Result<std::string>{{}, qor::Error("address type not supported")};
  }
  auto octets = co_await client.ReadExactly(address_type == 0x01 ? 4 : 16, deadline);
  if (octets.err) co_return octets;
  if (address_type == 0x01) {
    asio::ip::address_v4::bytes_type bytes;
    std::copy(octets.value.begin(), octets.value.end(), bytes.begin());
    co_return qor::Result<std::string>{asio::ip::address_v4(bytes).to_string(), {}};
  }
  asio::ip::address_v6::bytes_type bytes;
  std::copy(octets.value.begin(), octets.value.end(), bytes.begin());
  co_return qor::Result<std::string>{asio::ip::address_v6(bytes).to_string(), {}};
}

// Greeting and sub-negotiation; fills the request's credentials. False once the client was refused.
awaitable<bool> Authenticate(BufferedStream& client, UpstreamRequest& request, UpstreamGate& gate) {
  auto greeting = co_await client.ReadExactly(2, DeadlineIn(kMessageTimeout));
  if (greeting.err || greeting.value[0] != kVersion) co_return false;
  auto methods =
      co_await client.ReadExactly(static_cast<unsigned char>(greeting.value[1]), DeadlineIn(kMessageTimeout));
  if (methods.err) co_return false;
  if (methods.value.find(kMethodUserPassword) == std::string::npos) {
    gate.RecordRefusal(request, qor::Error("no credentials"));
    co_await client.Write(TwoOctets(kVersion, kNoAcceptableMethod), DeadlineIn(kMessageTimeout));
    co_return false;
  }
  if (co_await client.Write(TwoOctets(kVersion, kMethodUserPassword), DeadlineIn(kMessageTimeout))) co_return false;

  auto version = co_await client.ReadExactly(1, DeadlineIn(kMessageTimeout));
  if (version.err || version.value[0] != kAuthVersion) co_return false;
  auto username = co_await ReadShortField(client);
  if (username.err) co_return false;
  auto password = co_await ReadShortField(client);
  if (password.err) co_return false;
  request.username = std::move(username.value);
  request.password = std::move(password.value);
  if (auto refused = gate.Authenticate(request.username, request.password).err) {
    gate.RecordRefusal(request, refused);
    co_await client.Write(TwoOctets(kAuthVersion, 0x01), DeadlineIn(kMessageTimeout));
    co_return false;
  }
  co_return !co_await client.Write(TwoOctets(kAuthVersion, 0x00), DeadlineIn(kMessageTimeout));
}

}  // namespace

awaitable<void> ServeSocks5Client(BufferedStream& client, std::uint16_t port, UpstreamContext context) {
  // CONNECT is assumed until the request header arrives, so that refusals during authentication
  // carry a command too.
  UpstreamRequest request{port, "socks5", "CONNECT", {}, {}, {}};
  if (!co_await Authenticate(client, request, context.gate)) co_return;

  // Version, command, a reserved octet that is not looked at, and the address type.
  auto header = co_await client.ReadExactly(4, DeadlineIn(kMessageTimeout));
  if (header.err || header.value[0] != kVersion) co_return;
  request.command = CommandName(header.value[1]);
  auto host = co_await ReadDestinationHost(client, header.value[3]);
  if (host.err) {
    // Only this error leaves a client waiting for a reply; after a failed read the connection is
    // simply given up.
    if (host.err.Text() == "address type not supported") {
      co_await client.Write(ReplyOf(kAddressTypeNotSupported), DeadlineIn(kMessageTimeout));
    }
    co_return;
  }
  auto port_octets = co_await client.ReadExactly(2, DeadlineIn(kMessageTimeout));
  if (port_octets.err) co_return;
  // High octet first: 0x01 0xBB gives 1 * 256 + 187 = 443. Without the unsigned casts 0xBB could
  // be negative and spoil the high octet.
  TargetAddress target{host.value, static_cast<std::uint16_t>(static_cast<unsigned char>(port_octets.value[0]) << 8 |
                                                              static_cast<unsigned char>(port_octets.value[1]))};
  request.target = target.ToString();
  // Checked only after address and port have been read, so that the recorded refusal names the
  // target.
  if (header.value[1] != kCommandConnect) {
    context.gate.RecordRefusal(request, qor::Error("command not supported"));
    co_await client.Write(ReplyOf(kCommandNotSupported), DeadlineIn(kMessageTimeout));
    co_return;
  }
  // A name with length octet 0 gives an empty host. Such targets are turned down before the gate
  // is asked for admission.
  if (target.host.empty() || target.port == 0) {
    co_await client.Write(ReplyOf(kHostUnreachable), DeadlineIn(kMessageTimeout));
    co_return;
  }
  auto admission = context.gate.Admit(request);
  if (admission.err) {
    co_await client.Write(ReplyOf(kGeneralFailure), DeadlineIn(kMessageTimeout));
    co_return;
  }
  TunnelPlan plan;
  plan.success_answer = ReplyOf(kSucceeded);
  plan.not_allowed_answer = ReplyOf(kNotAllowed);
  plan.unreachable_answer = ReplyOf(kConnectionRefused);
  co_await OpenTunnel(client, target, admission.value, std::move(plan), context.allow_any_target);
}

}  // namespace provsim
