#pragma once
// Text fields that take Latin input only drop Chinese ideographs (U+4E00 to U+9FA5) as they are
// typed or pasted.

#include <QString>

namespace qor::app {

QString dropIdeographs(const QString& text);

}  // namespace qor::app
