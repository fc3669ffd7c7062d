#include "desktop/system_proxy_backend.h"

#include "desktop/gnome_proxy_backend.h"
#include "desktop/kde_proxy_backend.h"
#include "desktop/run_tool.h"

namespace qor::app {
namespace {

std::unique_ptr<SystemProxyBackend> gnome() {
  return std::make_unique<GnomeProxyBackend>(findTool(QStringLiteral("gsettings")));
}

std::unique_ptr<SystemProxyBackend> kde() {
  return std::make_unique<KdeProxyBackend>(findTool(QStringLiteral("kreadconfig5")),
                                           findTool(QStringLiteral("kwriteconfig5")));
}

}  // namespace

std::unique_ptr<SystemProxyBackend> detectSystemProxyBackend() {
  if (KdeProxyBackend::isAvailable()) return kde();
  if (GnomeProxyBackend::isAvailable()) return gnome();
  return nullptr;
}

std::unique_ptr<SystemProxyBackend> systemProxyBackendNamed(const QString& name) {
  if (name == QStringLiteral("kde")) return kde();
  if (name == QStringLiteral("gnome")) return gnome();
  return nullptr;
}

}  // namespace qor::app
