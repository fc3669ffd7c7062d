#pragma once
// One desktop's proxy settings: what they are, pointing them at a local port, and putting back
// what they were. GNOME (gsettings) and KDE (kwriteconfig5) have their own; tests bring theirs.

#include <QString>
#include <memory>
#include <vector>

namespace qor::app {

// One setting as the desktop's tool reads and writes it: a group (GNOME's schema, KDE's file
// group), a key and the value's text. For KDE an empty value is a key that is not set.
struct ProxySettingValue {
  QString group;
  QString key;
  QString value;

  friend bool operator==(const ProxySettingValue&, const ProxySettingValue&) = default;
};

struct ProxySettingsRead {
  std::vector<ProxySettingValue> values;
  QString error;  // empty on success
};

class SystemProxyBackend {
 public:
  virtual ~SystemProxyBackend() = default;
  // "gnome", "kde": kept with the saved settings, so the same desktop restores them.
  virtual QString name() const = 0;
  // Every setting that usePort() changes, as it is now.
  virtual ProxySettingsRead read() = 0;
  // Manual proxy 127.0.0.1:port for HTTP, HTTPS and SOCKS. Empty on success, else the error.
  virtual QString usePort(int port) = 0;
  // Puts back settings that read() gave. Empty on success, else the error.
  virtual QString restore(const std::vector<ProxySettingValue>& values) = 0;
};

// The backend of this desktop: KDE where the session is KDE's and kwriteconfig5 is there,
// GNOME where gsettings knows org.gnome.system.proxy; null where neither is.
std::unique_ptr<SystemProxyBackend> detectSystemProxyBackend();
// The backend that `name()` named, or null.
std::unique_ptr<SystemProxyBackend> systemProxyBackendNamed(const QString& name);

}  // namespace qor::app
