#pragma once
// Texts of I/O failures as they appear in the core's error values.

#include <string>
#include <string_view>
#include <system_error>

#include "util/error.h"

namespace qor::net {

// The text of a read that met the end of the peer's stream; callers compare against it to tell
// a closed connection from a failure.
inline constexpr std::string_view kEofText = "EOF";
// The text of an operation that ran past its deadline.
inline constexpr std::string_view kTimeoutText = "i/o timeout";

// kEofText for the end of stream, kTimeoutText for a passed deadline, else the system's message.
std::string ErrorText(const std::error_code& ec);

inline bool IsEof(const Error& err) { return err && err.Text() == kEofText; }

}  // namespace qor::net
