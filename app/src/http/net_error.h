#pragma once

#include <QString>

namespace qor::app {

// A transport failure as the UI reports it: a code and an already translated message.
struct NetError {
  int code = 0;
  QString msg;

  friend bool operator==(const NetError&, const NetError&) = default;
};

}  // namespace qor::app
