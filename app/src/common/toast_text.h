#pragma once
// What a toast shows for a text: toasts carry the App's own texts and the refusals of the core and
// the services, which arrive in English on the wire and are translated only here, when shown.

#include <QString>

namespace qor::app {

// The text in the current language: its translation when it is a key; for a text that ends in a
// value, such as "unknown area: ZZZZ", the translation of its pattern ("unknown area: %1") with
// the value; else the text as it came.
QString shownToastText(const QString& text);

}  // namespace qor::app
