/*
 * Keeps the API port and the local address in function statics, made at first use.
 */
#include "common/macro.h"

#include "common/api_port.h"
#include "storage/local_storage.h"

namespace qor::app {
namespace {

struct LocalIP {
  QString value;
  // Separate from value, since an empty address also counts as set.
  bool assigned = false;
};

LocalIP& localIP() {
  static LocalIP ip;
  return ip;
}

}  // namespace

int apiPort() {
  static const int port = [] {
    // Its own storage object, so no InitialBinding registration is needed.
    LocalStorage storage;
    return chooseApiPort(storage);
  }();
  return port;
}

const QString& macroLocalIP() { return localIP().value; }

bool setMacroLocalIP(const QString& ip) {
  LocalIP& stored = localIP();
  if (stored.assigned) return false;
  stored.value = ip;
  stored.assigned = true;
  return true;
}

}  // namespace qor::app
