#include "protocol/socks/client_conn.h"

#include <array>

#include "protocol/socks/client_messages.h"
#include "protocol/socks/structs.h"
#include "util/net/io_error.h"
#include "util/net/read_full.h"
#include "util/net_address.h"

namespace qor::socks {

ClientConn::ClientConn(net::Conn& conn, std::string network, net::Clock::duration timeout, std::string user,
                       std::string password, std::string addr)
    : user(std::move(user)),
      password(std::move(password)),
      conn(&conn),
      timeout(timeout),
      addr(std::move(addr)),
      network(std::move(network)) {}

ClientConn NewClientConn(net::Conn& conn, std::string network, net::Clock::duration timeout, std::string user,
                         std::string password, std::string addr) {
  return ClientConn(conn, std::move(network), timeout, std::move(user), std::move(password), std::move(addr));
}

asio::awaitable<Error> ClientConn::write(std::span<const std::uint8_t> message, const char* what) {
  conn->SetDeadline(net::Clock::now() + timeout);
  if (const std::error_code ec = co_await conn->WriteAll(message)) {
    co_return Error(std::string("proxy: failed to write ") + what + " to SOCKS5 proxy at " + addr + ": " +
                    net::ErrorText(ec));
  }
  conn->SetDeadline(net::kNoDeadline);
  co_return Error();
}

asio::awaitable<Error> ClientConn::read(std::span<std::uint8_t> buffer, const char* what) {
  conn->SetDeadline(net::Clock::now() + timeout);
  if (const std::error_code ec = co_await net::ReadFull(*conn, buffer)) {
    co_return Error(std::string("proxy: failed to read ") + what + " from SOCKS5 proxy at " + addr + ": " +
                    net::ErrorText(ec));
  }
  conn->SetDeadline(net::kNoDeadline);
  co_return Error();
}

asio::awaitable<Error> ClientConn::Handshake() {
  // Checked before any octet is sent, so a bad address or port leaves the connection untouched.
  const auto split = SplitHostPort(addr);
  if (split.err) co_return split.err;
  const auto port = ParseDestinationPort(split.value.port);
  if (port.err) co_return port.err;

  if (Error err = co_await handshake()) co_return err;
  // connect takes the host by reference; split lives in this coroutine's frame until the await
  // completes.
  co_return co_await connect(split.value.host, port.value);
}

asio::awaitable<Error> ClientConn::handshake() {
  // The greeting is a temporary, but it lasts until the awaited write finishes, so the span passed
  // to write stays valid.
  if (Error err = co_await write(ClientGreeting(user, password), "greeting")) co_return err;
  std::array<std::uint8_t, 2> answer;
  if (Error err = co_await read(answer, "greeting")) co_return err;
  const auto method = ParseMethodChoice(answer, addr);
  if (method.err) co_return method.err;
  if (method.value != Method_USER_PASS) co_return Error();

  const auto request = AuthRequest(user, password, addr);
  if (request.err) co_return request.err;
  if (Error err = co_await write(request.value, "authentication request")) co_return err;
  if (Error err = co_await read(answer, "authentication reply")) co_return err;
  co_return CheckAuthAnswer(answer, addr);
}

asio::awaitable<Error> ClientConn::connect(const std::string& host, std::uint16_t port) {
  const auto request = ConnectRequest(host, port);
  if (request.err) co_return request.err;
  if (Error err = co_await write(request.value, "connect request")) co_return err;

  std::array<std::uint8_t, 4> head;
  if (Error err = co_await read(head, "connect reply")) co_return err;
  const auto bound = ParseReplyHead(head, addr);
  if (bound.err) co_return bound.err;

  // This is 4 or 16 for an IP address. For a name it is 0 until the length octet has been read.
  std::size_t length = bound.value.length;
  std::array<std::uint8_t, 255> address;  // a bound name is at most 255 octets
  if (bound.value.lengthOctetFirst) {
    if (Error err = co_await read(std::span(address).first(1), "domain length")) co_return err;
    if (Error err = CheckBoundNameLength(address[0], addr)) co_return err;
    // Saved before the next read overwrites address[0] with the first octet of the name. One octet
    // says at most 255, so the length fits the array.
    length = address[0];
  }
  // Address and port must be read to their last octet; anything left over would appear as the
  // first data of the tunnel.
  if (Error err = co_await read(std::span(address).first(length), "address")) co_return err;
  // The bound address and port are not used.
  std::array<std::uint8_t, 2> boundPort;
  co_return co_await read(boundPort, "port");
}

}  // namespace qor::socks
