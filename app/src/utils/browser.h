#pragma once

#include <QString>

namespace qor::app {

// Opens a web page in the user's browser. The links come from the provider's answers, so only
// http and https addresses are opened: another scheme could start any local handler.
// Returns whether the page was handed to the browser; an empty url does nothing.
bool jumpBrowser(const QString& url);

}  // namespace qor::app
