/*
 * Copies a text to the system clipboard, then shows a translated confirmation; needs a running
 * QGuiApplication.
 */
#include "utils/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "http/feedback.h"
#include "language/translator.h"

namespace qor::app {

void copyText(const QString& text, Feedback& feedback) {
  QGuiApplication::clipboard()->setText(text);
  feedback.showSuccess(Translator::instance().translate(QStringLiteral("Copy success!")));
}

}  // namespace qor::app
