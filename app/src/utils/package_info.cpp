#include "utils/package_info.h"

// Both come from the build; the build number counts releases of the same version.
#ifndef QOR_APP_VERSION
#define QOR_APP_VERSION "1.0.0"
#endif
#ifndef QOR_APP_BUILD_NUMBER
#define QOR_APP_BUILD_NUMBER "1"
#endif

namespace qor::app {

QString getPackageVersionNum() { return QStringLiteral(QOR_APP_VERSION); }

QString getPackageBuildNum() { return QStringLiteral(QOR_APP_BUILD_NUMBER); }

}  // namespace qor::app
