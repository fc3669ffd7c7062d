#include "tunnel/request_log/request_logger.h"

#include "protocol/httputil/request_path.h"

namespace qor::CommonTcp {

RequestLogger::RequestLogger(std::shared_ptr<RequestLog> log, std::int64_t localPort, std::string_view client)
    : log_(std::move(log)) {
  if (!log_) return;
  base_.port = static_cast<std::uint16_t>(localPort);
  base_.client.Assign(client);
}

RequestRecord RequestLogger::Open(LoggedProtocol protocol, std::string_view target, std::string_view method,
                                  std::string_view requestTarget) const {
  if (!log_) return {};
  RequestLogEntry entry = base_;
  entry.timeMs = NowMs();
  entry.protocol = protocol;
  entry.target.Assign(target);
  entry.method.Assign(method);
  entry.path.Assign(httputil::RequestPath(requestTarget));
  return RequestRecord(log_, entry);
}

}  // namespace qor::CommonTcp
