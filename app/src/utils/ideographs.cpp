/*
 * Removes characters in one fixed Unicode range from a text and leaves the others in order.
 */
#include "utils/ideographs.h"

#include <QRegularExpression>

namespace qor::app {

QString dropIdeographs(const QString& text) {
  static const QRegularExpression ideographs(QStringLiteral("[\\x{4E00}-\\x{9FA5}]"));
  QString filtered = text;
  return filtered.remove(ideographs);
}

}  // namespace qor::app
