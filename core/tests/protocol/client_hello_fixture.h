#pragma once
// TLS ClientHello records for the SNI reader's tests: real ones sent by OpenSSL, and ones
// assembled from their fields for shapes OpenSSL does not send.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "loopback_fixture.h"

namespace qor::testing {

// The first TLS record that `openssl s_client` sends to a listener on loopback: its ClientHello.
// serverName empty means -noservername; options are further s_client arguments ("-tls1_2").
Bytes OpenSslClientHello(const std::string& serverName, const std::string& options = "");

struct Extension {
  std::uint16_t type;
  Bytes data;
};
// A server_name extension with one entry.
Extension ServerName(const std::string& name, std::uint8_t nameType = 0);

struct HelloFields {
  std::uint8_t handshakeType = 1;
  Bytes sessionId = Bytes(32, 0x11);
  Bytes cipherSuites = {0x13, 0x01, 0xC0, 0x2F};
  Bytes compressionMethods = {0x00};
  std::vector<Extension> extensions;
};
// A handshake record carrying these fields.
Bytes AssembleClientHello(const HelloFields& fields);

// Where the fields of a ClientHello record lie, as offsets into its body (after the 5-octet
// record header).
struct HelloLayout {
  std::size_t sessionIdLength = 38;
  std::size_t cipherSuitesLength;
  std::size_t compressionLength;
  std::size_t compressionMethods;
  std::size_t extensionsLength;
  std::size_t serverName;  // the server_name extension's header
  std::size_t nameLength;  // the host name's length field
  std::size_t name;        // the host name
  std::size_t nameSize;
};
HelloLayout LayoutOf(const Bytes& record);

// The record with its body cut to `bodySize` octets and its length field saying so.
Bytes TruncateBody(const Bytes& record, std::size_t bodySize);

}  // namespace qor::testing
