#include "protocol/socks/server_conn.h"

#include <array>

#include "protocol/inteface/client_ip.h"
#include "protocol/socks/user_pass.h"
#include "util/net/io_error.h"

namespace qor::socks {

namespace {

Error Failure(const std::string& text, const std::error_code& ec) {
  return Error(text + ",ERR: " + net::ErrorText(ec));
}

}  // namespace

ServerConn::ServerConn(net::Conn& conn, net::Clock::duration timeout, inteface::BasicAuthInterface& auth,
                       std::vector<std::uint8_t> header)
    : conn(&conn), timeout(timeout), auth(&auth), header(std::move(header)) {}

ServerConn NewServerConn(net::Conn& conn, net::Clock::duration timeout, inteface::BasicAuthInterface& auth,
                         std::vector<std::uint8_t> header) {
  return ServerConn(conn, timeout, auth, std::move(header));
}

void ServerConn::setReadDeadline() { conn->SetReadDeadline(net::Clock::now() + timeout); }

asio::awaitable<Error> ServerConn::Handshake() {
  const std::string remote = conn->RemoteAddress();
  const std::string clientIp = inteface::ClientIP(remote);

  // An Error tests true when it holds a failure, so an empty one lets the handshake go on.
  if (Error err = co_await negotiateMethod(clientIp)) co_return err;
  if (method == Method_USER_PASS) {
    if (Error err = co_await authenticate(remote, clientIp)) co_return err;
  }

  setReadDeadline();
  Result<Request> request = co_await NewRequest(*conn);
  conn->SetReadDeadline(net::kNoDeadline);
  if (request.err) co_return Error("read request data fail,ERR: " + request.err.Text());

  // The fields below are filled only after this succeeds, so a refused command or a failed reply
  // leaves Target as it was.
  if (Error err = co_await answerCommand(request.value, remote)) co_return err;

  cmd = request.value.cmd;
  reserve = request.value.reserve;
  addressType = request.value.addressType;
  dstAddr = request.value.addr;
  dstPort = request.value.port;
  dstHost = request.value.host;
  target = request.value.addr;
  co_return Error();
}

// The write's result is dropped because the callers are already returning an error of their own,
// which is the one worth reporting.
asio::awaitable<void> ServerConn::refuseMethods() {
  const std::array<std::uint8_t, 2> refusal{kVersion, Method_NO_ACCEPTABLE};
  (void)co_await conn->WriteAll(refusal);
}

asio::awaitable<Error> ServerConn::negotiateMethod(const std::string& clientIp) {
  setReadDeadline();
  Result<MethodsRequest> parsed = co_await NewMethodsRequest(*conn, header);
  conn->SetReadDeadline(net::kNoDeadline);
  if (parsed.err) {
    co_await refuseMethods();
    co_return Error("new methods request fail,ERR: " + parsed.err.Text());
  }
  greeting = std::move(parsed.value);

  // Set before the address is checked, so ClientAuth names the client's address even when the
  // handshake is then refused or no credentials are asked for.
  clientAuth = inteface::Auth{.UserIP = clientIp};
  // The address decides first, whatever methods are offered: a client's own credentials must
  // not let a machine that is not admitted relay through this one.
  if (!auth->ValidationUserByIp(clientIp)) {
    co_await refuseMethods();
    co_return Error("new methods request fail,ERR: ");
  }
  // NO_AUTH is tried first; when it is selected, Handshake skips authenticate and the user and
  // password stay empty.
  if (greeting.Select(Method_NO_AUTH)) {
    method = Method_NO_AUTH;
  } else if (greeting.Select(Method_USER_PASS)) {
    method = Method_USER_PASS;
  } else {
    co_await refuseMethods();
    co_return Error("none method found : Method_USER_PASS");
  }

  setReadDeadline();
  const std::error_code ec = co_await greeting.Reply(method);
  conn->SetReadDeadline(net::kNoDeadline);
  if (ec) co_return Failure("reply answer data fail", ec);
  co_return Error();
}

asio::awaitable<Error> ServerConn::authenticate(const std::string& remote, const std::string& clientIp) {
  std::array<std::uint8_t, kAuthReadSize> buffer;
  setReadDeadline();
  const net::ReadResult read = co_await conn->ReadSome(buffer);
  conn->SetReadDeadline(net::kNoDeadline);
  if (read.ec) co_return Failure("read auth info fail", read.ec);

  Result<UserPass> credentials = ParseUserPass(std::span<const std::uint8_t>(buffer).first(read.n));
  if (credentials.err) {
    (void)co_await answerAuth(false);
    co_return Error("read auth info fail,ERR: " + credentials.err.Text());
  }
  user = std::move(credentials.value.user);
  password = std::move(credentials.value.password);
  clientAuth = inteface::Auth{user, password, clientIp};
  const bool valid = auth->ValidationUserFlowByUserPass(user, password);

  const std::error_code ec = co_await answerAuth(valid);
  if (valid) {
    if (ec) co_return Failure("answer auth success to " + remote + " fail", ec);
    co_return Error();
  }
  if (ec) co_return Failure("answer auth fail to " + remote + " fail", ec);
  co_return Error("auth fail from " + remote);
}

// Uses SetDeadline where the reading steps use SetReadDeadline, since this step writes. The
// temporary answer lives until the co_await expression ends, so its octets outlast the write.
asio::awaitable<std::error_code> ServerConn::answerAuth(bool accepted) {
  conn->SetDeadline(net::Clock::now() + timeout);
  const std::error_code ec = co_await conn->WriteAll(UserPassAnswer(accepted));
  conn->SetDeadline(net::kNoDeadline);
  co_return ec;
}

// Returns an empty Error only for a CONNECT whose success reply was written. Other commands are
// answered with REP_UNKNOWN and still return an error, which keeps Handshake from storing a
// target; if the reply itself fails, that failure is returned instead.
asio::awaitable<Error> ServerConn::answerCommand(const Request& request, const std::string& remote) {
  switch (request.CMD()) {
    case CMD_CONNECT: {
      const std::error_code ec = co_await request.TCPReply(REP_SUCCESS);
      if (ec) co_return Failure("TCPReply REP_SUCCESS to " + remote + " fail", ec);
      co_return Error();
    }
    case CMD_BIND: {
      const std::error_code ec = co_await request.TCPReply(REP_UNKNOWN);
      if (ec) co_return Failure("TCPReply REP_UNKNOWN to " + remote + " fail", ec);
      co_return Error("cmd bind not supported, form: " + remote);
    }
    case CMD_UDP_ASSOCIATE: {
      const std::error_code ec = co_await request.UDPReply(REP_UNKNOWN, "0.0.0.0:0");
      if (ec) co_return Failure("UDPReply REP_UNKNOWN to " + remote + " fail", ec);
      co_return Error("cmd associate not supported, form: " + remote);
    }
    default: {
      const std::error_code ec = co_await request.TCPReply(REP_UNKNOWN);
      if (ec) co_return Failure("TCPReply REP_UNKNOWN to " + remote + " fail", ec);
      co_return Error("cmd " + std::to_string(request.CMD()) + " not supported, form: " + remote);
    }
  }
}

}  // namespace qor::socks
