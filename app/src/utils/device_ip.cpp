/*
 * Chooses one local IPv4 address for this machine. The system query only gathers the interfaces
 * that are up; the choice is a separate function that works on plain data, so it can be run on any
 * list.
 */
#include "utils/device_ip.h"

#include <QNetworkInterface>

namespace qor::app {
namespace {

bool isUsable(const QHostAddress& address) {
  return !address.isLoopback() && !address.isLinkLocal();
}

}  // namespace

std::optional<QString> pickDeviceIP(const QList<InterfaceAddresses>& interfaces) {
  for (const auto& interface : interfaces) {
    QList<QHostAddress> usable;
    for (const auto& address : interface.addresses) {
      if (isUsable(address)) usable.append(address);
    }
    // An interface with only loopback or link-local addresses does not end the search.
    if (usable.isEmpty()) continue;
    // Only the first interface with usable addresses counts.
    for (const auto& address : usable) {
      if (address.protocol() == QAbstractSocket::IPv4Protocol) return address.toString();
    }
    // If this interface has only IPv6 addresses, the answer is nothing, even when a later one has
    // IPv4.
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<QString> getDeviceIP() {
  QList<InterfaceAddresses> interfaces;
  for (const auto& interface : QNetworkInterface::allInterfaces()) {
    if (!interface.flags().testFlag(QNetworkInterface::IsUp)) continue;
    InterfaceAddresses entry{interface.name(), {}};
    for (const auto& address : interface.addressEntries()) entry.addresses.append(address.ip());
    interfaces.append(entry);
  }
  return pickDeviceIP(interfaces);
}

}  // namespace qor::app
