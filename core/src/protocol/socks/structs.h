#pragma once
// SOCKS version 5 (RFC 1928) and its user/password sub-negotiation (RFC 1929): the octets as
// they travel.

#include <cstddef>
#include <cstdint>

namespace qor::socks {

inline constexpr std::uint8_t kVersion = 0x05;

inline constexpr std::uint8_t Method_NO_AUTH = 0x00;
inline constexpr std::uint8_t Method_USER_PASS = 0x02;
inline constexpr std::uint8_t Method_NO_ACCEPTABLE = 0xFF;

inline constexpr std::uint8_t kUserPassVersion = 0x01;
inline constexpr std::uint8_t kUserPassSuccess = 0x00;
inline constexpr std::uint8_t kUserPassFailure = 0x01;

inline constexpr std::uint8_t CMD_CONNECT = 0x01;
inline constexpr std::uint8_t CMD_BIND = 0x02;
inline constexpr std::uint8_t CMD_UDP_ASSOCIATE = 0x03;

inline constexpr std::uint8_t ATYP_IPV4 = 0x01;
inline constexpr std::uint8_t ATYP_DOMAIN = 0x03;
inline constexpr std::uint8_t ATYP_IPV6 = 0x04;

inline constexpr std::uint8_t REP_SUCCESS = 0x00;
inline constexpr std::uint8_t REP_GENERAL_FAILURE = 0x01;
// Refuses BIND, UDP ASSOCIATE and unknown commands.
inline constexpr std::uint8_t REP_UNKNOWN = 0x09;

// Single-read sizes of the server side: one message per read.
inline constexpr std::size_t kGreetingReadSize = 300;
inline constexpr std::size_t kAuthReadSize = 500;
inline constexpr std::size_t kRequestReadSize = 1024;

}  // namespace qor::socks
