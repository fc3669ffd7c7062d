/*
 * Walks a TLS ClientHello held in memory and returns the host name it asks for.
 * ServerNameFromBytes wraps the octets in a bufferedConn, getHelloBytes cuts out the first record,
 * and getHello steps over the variable-length fields to the extensions, where readServerName takes
 * the name. Positions inside the hello count from the end of the record header.
 */
#include "protocol/sni/sni.h"

#include <optional>

namespace qor::sni {

namespace {

constexpr std::uint8_t kHandshakeRecord = 22;
constexpr std::uint8_t kClientHello = 1;
constexpr std::uint16_t kServerNameExtension = 0;
constexpr std::uint8_t kHostNameType = 0;
constexpr std::size_t kRecordHeaderSize = 5;
// Handshake type (1), length (3), client version (2), random (32).
constexpr std::size_t kSessionIdOffset = 38;

// Looks ahead over the source octets without consuming them, as far as the look-ahead allows.
class bufferedConn {
 public:
  // Keeps a view and no copy, so the octets must outlive this object and the spans Peek returns.
  explicit bufferedConn(std::span<const std::uint8_t> source) : source_(source) {}

  Result<std::span<const std::uint8_t>> Peek(std::size_t n) const {
    // Tested before the source size, so an oversized record reports a full buffer even when its
    // octets have not all arrived.
    if (n > kLookAheadSize) return {{}, Error("bufio: buffer full")};
    if (n > source_.size()) return {{}, Error("EOF")};
    return {source_.first(n), {}};
  }

 private:
  std::span<const std::uint8_t> source_;
};

// The caller must make sure that position + 1 is inside body; nothing is checked here.
std::size_t Uint16At(std::span<const std::uint8_t> body, std::size_t position) {
  return (std::size_t{body[position]} << 8) | body[position + 1];
}

Error Malformed() { return Error("malformed client hello"); }

// The first TLS record, header included, if it is a handshake record.
Result<std::span<const std::uint8_t>> getHelloBytes(const bufferedConn& conn) {
  const auto header = conn.Peek(kRecordHeaderSize);
  if (header.err) return header;
  if (header.value[0] != kHandshakeRecord) return {{}, Error("not TLS")};
  // Octets 3 and 4 hold the body length: 01 00 means 256, so 261 octets are needed.
  return conn.Peek(kRecordHeaderSize + Uint16At(header.value, 3));
}

// The host name in the server_name extension at data (the extension's body) ending at n.
Result<std::string> readServerName(std::span<const std::uint8_t> body, std::size_t data) {
  const std::size_t n = body.size();
  const std::size_t nameType = data + 2;  // after the list length
  if (nameType >= n) return {{}, Malformed()};
  if (body[nameType] != kHostNameType) return {{}, Error("Not a hostname")};
  if (nameType + 3 > n) return {{}, Malformed()};
  const std::size_t nameLength = Uint16At(body, nameType + 1);
  const std::size_t nameStart = nameType + 3;
  // The claimed length must end inside the body, otherwise the copy below would read past it.
  if (nameStart + nameLength > n) return {{}, Malformed()};
  return {std::string(body.begin() + static_cast<std::ptrdiff_t>(nameStart),
                      body.begin() + static_cast<std::ptrdiff_t>(nameStart + nameLength)),
          {}};
}

Result<std::string> getHello(std::span<const std::uint8_t> record) {
  const std::span<const std::uint8_t> body = record.subspan(kRecordHeaderSize);
  const std::size_t n = body.size();
  if (n == 0) return {{}, Malformed()};
  if (body[0] != kClientHello) return {{}, Error("Not a ClientHello")};
  if (n <= kSessionIdOffset) return {{}, Malformed()};

  // With a 32-octet session id this gives 38 + 1 + 32 = 71, the position of the cipher suites'
  // length.
  std::size_t position = kSessionIdOffset + 1 + body[kSessionIdOffset];
  if (position + 2 > n) return {{}, Malformed()};
  position += 2 + Uint16At(body, position);  // cipher suites
  if (position >= n) return {{}, Malformed()};
  position += 1 + body[position];  // compression methods
  if (position > n) return {{}, Error("no extensions")};
  position += 2;  // the extensions' total length is not needed

  std::optional<std::string> name;
  // Requires the four header octets and at least one more, which keeps the reads of type and
  // length in bounds.
  while (position + 4 < n) {
    // Leaves at the first name found, so a later server_name extension cannot replace it.
    if (name) return {std::move(*name), {}};
    const std::size_t type = Uint16At(body, position);
    const std::size_t length = Uint16At(body, position + 2);
    const std::size_t data = position + 4;
    if (type == kServerNameExtension) {
      Result<std::string> found = readServerName(body, data);
      if (found.err) return found;
      name = std::move(found.value);
    }
    // Moves on by at least four octets, so the loop ends; a length that runs past the body ends it
    // too.
    position = data + length;
  }
  if (name) return {std::move(*name), {}};
  return {{}, Error("No hostname")};
}

Result<std::string> getServername(const bufferedConn& conn) {
  const auto record = getHelloBytes(conn);
  if (record.err) return {{}, record.err};
  return getHello(record.value);
}

}  // namespace

Result<std::string> ServerNameFromBytes(std::span<const std::uint8_t> data) {
  return getServername(bufferedConn(data));
}

}  // namespace qor::sni
