#pragma once
// Line spacing for the editable and selectable text views, which have no line height of their
// own in Qt Quick: it is a block format of their document.

class QQuickTextDocument;

namespace qor::app {

// Sets every block of `document` to `factor` times its normal line height. New blocks typed
// after a block take its format, so an edited text keeps the spacing.
void applyLineHeight(QQuickTextDocument* document, double factor);

}  // namespace qor::app
