#pragma once
// The machine's local IPv4 address, the host part of the control API's base URL.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <optional>

namespace qor::app {

struct InterfaceAddresses {
  QString name;
  QList<QHostAddress> addresses;
};

// Leaves out loopback and link-local addresses and the interfaces left without any, takes the
// first interface and returns its first IPv4 address; nothing when it has none.
std::optional<QString> pickDeviceIP(const QList<InterfaceAddresses>& interfaces);

// pickDeviceIP over the interfaces that are up, in the order the system lists them.
std::optional<QString> getDeviceIP();

}  // namespace qor::app
