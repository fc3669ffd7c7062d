/*
 * Gives each transport failure its UI code and a message translated at the moment of the failure.
 * Both time-outs for connecting and receiving share code 1004, so the caller can't tell them
 * apart.
 */
#include "http/http_state.h"

#include "language/translator.h"

namespace qor::app {
namespace {

NetError translated(int code, const char* key) {
  return {code, Translator::instance().translate(QString::fromUtf8(key))};
}

}  // namespace

NetError HttpState::handleException(TransportFailure failure) {
  switch (failure) {
    case TransportFailure::ErrorStatus:
      return translated(kErrorStatusCode, "Network exception, please check your network!");
    case TransportFailure::ConnectTimeout:
    case TransportFailure::ReceiveTimeout:
      return translated(kTimeoutCode, "Connection timed out!");
    case TransportFailure::Cancelled:
      return translated(kCancelledCode, "cancel the request");
    // A send time-out is reported as 9999 like an unclassified failure, not as 1004.
    case TransportFailure::SendTimeout:
    case TransportFailure::Other:
      break;
  }
  return translated(kUnknownCode, "Unknown exception");
}

}  // namespace qor::app
