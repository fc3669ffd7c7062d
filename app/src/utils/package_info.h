#pragma once
// The App's version ("1.0.0") and build number ("1"), sent to the provider with every request.

#include <QString>

namespace qor::app {

QString getPackageVersionNum();
QString getPackageBuildNum();

}  // namespace qor::app
