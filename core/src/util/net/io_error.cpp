/*
 * Maps two asio codes to the fixed texts that IsEof and others compare; other codes keep their own
 * message.
 */
#include "util/net/io_error.h"

#include <asio/error.hpp>

namespace qor::net {

std::string ErrorText(const std::error_code& ec) {
  if (ec == asio::error::eof) return std::string(kEofText);
  if (ec == asio::error::timed_out) return std::string(kTimeoutText);
  return ec.message();
}

}  // namespace qor::net
