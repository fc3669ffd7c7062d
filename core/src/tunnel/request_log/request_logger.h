#pragma once
// Opens the request-log entries of one client connection, each with what all of them share: the
// local port, the client's address and, once the upstream name is composed, its session.

#include <cstdint>
#include <memory>
#include <string_view>

#include "tunnel/request_log/request_record.h"

namespace qor::CommonTcp {

class RequestLogger {
 public:
  // `log` null: nothing is recorded.
  RequestLogger(std::shared_ptr<RequestLog> log, std::int64_t localPort, std::string_view client);

  // The "-sn-" value of the upstream name the connection's requests go out with.
  void SetSession(std::string_view session) { base_.session.Assign(session); }

  // A new entry, stamped now: a tunnel's (no method or path) or a plain request's, whose path is
  // taken from its request target without the query.
  RequestRecord Open(LoggedProtocol protocol, std::string_view target, std::string_view method = {},
                     std::string_view requestTarget = {}) const;

 private:
  std::shared_ptr<RequestLog> log_;
  RequestLogEntry base_;
};

}  // namespace qor::CommonTcp
