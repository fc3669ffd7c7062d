#include "tunnel/request_log/request_log_entry.h"

namespace qor::CommonTcp {

std::string_view ProtocolName(LoggedProtocol protocol) {
  switch (protocol) {
    case LoggedProtocol::Socks5:
      return "socks5";
    case LoggedProtocol::Connect:
      return "connect";
    case LoggedProtocol::Http:
      return "http";
  }
  return "http";
}

std::string_view ResultName(LoggedResult result) {
  switch (result) {
    case LoggedResult::Open:
      return "open";
    case LoggedResult::Ok:
      return "ok";
    case LoggedResult::ClientHandshake:
      return CauseName(FailureCause::ClientHandshake);
    case LoggedResult::UpstreamUnreachable:
      return CauseName(FailureCause::UpstreamUnreachable);
    case LoggedResult::UpstreamRefused:
      return CauseName(FailureCause::UpstreamRefused);
    case LoggedResult::UpstreamTimeout:
      return CauseName(FailureCause::UpstreamTimeout);
  }
  return "ok";
}

LoggedResult ResultOf(FailureCause cause) {
  switch (cause) {
    case FailureCause::ClientHandshake:
      return LoggedResult::ClientHandshake;
    case FailureCause::UpstreamUnreachable:
      return LoggedResult::UpstreamUnreachable;
    case FailureCause::UpstreamRefused:
      return LoggedResult::UpstreamRefused;
    case FailureCause::UpstreamTimeout:
      return LoggedResult::UpstreamTimeout;
  }
  return LoggedResult::UpstreamRefused;
}

}  // namespace qor::CommonTcp
