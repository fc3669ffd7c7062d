#include "utils/line_height.h"

#include <QQuickTextDocument>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace qor::app {

void applyLineHeight(QQuickTextDocument* document, double factor) {
  if (!document || !document->textDocument()) return;
  QTextBlockFormat format;
  format.setLineHeight(factor * 100, QTextBlockFormat::ProportionalHeight);
  QTextDocument* text = document->textDocument();
  // Positions, not a Document selection: that would lay out the whole text first.
  QTextCursor cursor(text);
  cursor.setPosition(0);
  cursor.setPosition(text->characterCount() - 1, QTextCursor::KeepAnchor);
  cursor.mergeBlockFormat(format);
}

}  // namespace qor::app
