#include "client_hello_fixture.h"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/read.hpp>
#include <asio/use_awaitable.hpp>
#include <cstdio>
#include <stdexcept>

namespace qor::testing {

namespace {

constexpr std::size_t kRecordHeader = 5;

// Writes the high octet first, as TLS does. Bits above the lower 16 are dropped, so callers must
// keep sizes below 65536.
void AppendUint16(Bytes& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// Uses at(), so an offset beyond the end throws std::out_of_range instead of reading stray memory.
std::size_t Uint16At(const Bytes& bytes, std::size_t offset) {
  return (std::size_t{bytes.at(offset)} << 8) | bytes.at(offset + 1);
}

// Takes references, so the acceptor and the record must outlive the coroutine. On any error it
// returns with the record untouched, and the caller recognises failure by its being empty.
asio::awaitable<void> ReadRecord(asio::ip::tcp::acceptor& acceptor, Bytes& record) {
  const auto token = asio::experimental::as_tuple(asio::use_awaitable);
  auto [acceptError, socket] = co_await acceptor.async_accept(token);
  if (acceptError) co_return;
  Bytes header(kRecordHeader);
  auto [headerError, headerSize] = co_await asio::async_read(socket, asio::buffer(header), token);
  if (headerError) co_return;
  // The record header is one octet of type, two of version and two of length, so the body's length
  // lies at offset 3.
  Bytes body(Uint16At(header, 3));
  auto [bodyError, bodySize] = co_await asio::async_read(socket, asio::buffer(body), token);
  if (bodyError) co_return;
  record = header;
  record.insert(record.end(), body.begin(), body.end());
}

}  // namespace

Bytes OpenSslClientHello(const std::string& serverName, const std::string& options) {
  asio::io_context io;
  // Port 0 lets the system pick a free port, which goes into the command below. Listening begins
  // before the client starts, so its connection can wait in the queue until the coroutine accepts
  // it.
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
  const std::string command =
      "openssl s_client -connect 127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) +
      (serverName.empty() ? " -noservername" : " -servername " + serverName) + " " + options +
      " </dev/null >/dev/null 2>&1";
  FILE* client = popen(command.c_str(), "r");
  if (client == nullptr) throw std::runtime_error("cannot start openssl");

  Bytes record;
  asio::co_spawn(io, ReadRecord(acceptor, record), asio::detached);
  // Returns as soon as the coroutine has ended; the 20 seconds only bound a client that never
  // connects or sends too little.
  io.run_for(std::chrono::seconds(20));
  acceptor.close();
  pclose(client);  // s_client ends once its connection is gone
  EXPECT_FALSE(record.empty()) << "no ClientHello from: " << command;
  return record;
}

// Two lengths are nested here. For the name "ab" and type 0 the entry is 00 00 02 61 62, and the
// data is 00 05 followed by those 5 octets.
Extension ServerName(const std::string& name, std::uint8_t nameType) {
  Bytes entry{nameType};
  AppendUint16(entry, name.size());
  entry.insert(entry.end(), name.begin(), name.end());
  Bytes data;
  AppendUint16(data, entry.size());
  data.insert(data.end(), entry.begin(), entry.end());
  return {0, data};
}

Bytes AssembleClientHello(const HelloFields& fields) {
  Bytes hello = {0x03, 0x03};           // client version TLS 1.2
  hello.insert(hello.end(), 32, 0x22);  // random
  hello.push_back(static_cast<std::uint8_t>(fields.sessionId.size()));
  hello.insert(hello.end(), fields.sessionId.begin(), fields.sessionId.end());
  AppendUint16(hello, fields.cipherSuites.size());
  hello.insert(hello.end(), fields.cipherSuites.begin(), fields.cipherSuites.end());
  hello.push_back(static_cast<std::uint8_t>(fields.compressionMethods.size()));
  hello.insert(hello.end(), fields.compressionMethods.begin(), fields.compressionMethods.end());
  Bytes extensions;
  for (const Extension& extension : fields.extensions) {
    AppendUint16(extensions, extension.type);
    AppendUint16(extensions, extension.data.size());
    extensions.insert(extensions.end(), extension.data.begin(), extension.data.end());
  }
  AppendUint16(hello, extensions.size());
  hello.insert(hello.end(), extensions.begin(), extensions.end());

  Bytes handshake{fields.handshakeType, 0x00};
  AppendUint16(handshake, hello.size());
  handshake.insert(handshake.end(), hello.begin(), hello.end());
  Bytes record{22, 0x03, 0x01};
  AppendUint16(record, handshake.size());
  record.insert(record.end(), handshake.begin(), handshake.end());
  return record;
}

// Needs a record with a server_name extension, as the search below stops only at type 0 or when
// at() throws past the end. With the default fields and that extension first, the offsets are 71
// for the cipher suites' length, 77 for the compression length, 79 for the extensions' length, 81
// for server_name and 90 for the name.
HelloLayout LayoutOf(const Bytes& record) {
  const Bytes body(record.begin() + kRecordHeader, record.end());
  HelloLayout layout;
  layout.cipherSuitesLength = layout.sessionIdLength + 1 + body.at(layout.sessionIdLength);
  layout.compressionLength = layout.cipherSuitesLength + 2 + Uint16At(body, layout.cipherSuitesLength);
  layout.compressionMethods = layout.compressionLength + 1;
  layout.extensionsLength = layout.compressionMethods + body.at(layout.compressionLength);
  std::size_t position = layout.extensionsLength + 2;
  while (Uint16At(body, position) != 0) position += 4 + Uint16At(body, position + 2);
  layout.serverName = position;
  layout.nameLength = position + 4 + 2 + 1;  // extension header, list length, name type
  layout.name = layout.nameLength + 2;
  layout.nameSize = Uint16At(body, layout.nameLength);
  return layout;
}

// Only the record's length is adjusted; the handshake length and those inside it keep their old
// values and so claim more than is there. bodySize must not exceed the body's present size.
Bytes TruncateBody(const Bytes& record, std::size_t bodySize) {
  Bytes cut(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(kRecordHeader + bodySize));
  cut[3] = static_cast<std::uint8_t>(bodySize >> 8);
  cut[4] = static_cast<std::uint8_t>(bodySize & 0xFF);
  return cut;
}

}  // namespace qor::testing
