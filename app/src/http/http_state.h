#pragma once
// Maps the ways an exchange can fail before an answer arrives to the UI's codes and messages.

#include "http/net_error.h"

namespace qor::app {

enum class TransportFailure {
  ErrorStatus,  // the server answered with an error status
  ConnectTimeout,
  ReceiveTimeout,
  SendTimeout,
  Cancelled,
  Other,
};

class HttpState {
 public:
  static constexpr int kErrorStatusCode = 1000;
  static constexpr int kTimeoutCode = 1004;
  static constexpr int kCancelledCode = 1005;
  static constexpr int kUnknownCode = 9999;

  static NetError handleException(TransportFailure failure);
};

}  // namespace qor::app
