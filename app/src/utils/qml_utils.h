/*
 * Gives QML one singleton, Utils, whose static methods forward to free functions of the same
 * names. No state is kept here; arguments pass through unchanged, and copying alone adds one, the
 * shared loading overlay.
 */
#pragma once
// The small text, asset, clipboard and browser helpers the views call.

#include <QObject>
#include <QQuickTextDocument>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "utils/break_word.h"
#include "utils/browser.h"
#include "utils/clipboard.h"
#include "utils/image_with_name.h"
#include "utils/line_height.h"

namespace qor::app {

class QmlUtils : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Utils)
  QML_SINGLETON

 public:
  using QObject::QObject;

  // The qualified name is needed: inside the class a plain breakWord would find this method first
  // and call itself without end. The same holds for the other forwards.
  Q_INVOKABLE static QString breakWord(const QString& text) { return qor::app::breakWord(text); }
  Q_INVOKABLE static QUrl imageWithName(const QString& name) {
    return qor::app::imageWithName(name);
  }
  // Copies and confirms with the "Copy success!" toast.
  Q_INVOKABLE static void copyText(const QString& text) {
    qor::app::copyText(text, InitialBinding::loadingOverlay());
  }
  Q_INVOKABLE static bool jumpBrowser(const QString& url) { return qor::app::jumpBrowser(url); }
  Q_INVOKABLE static void applyLineHeight(QQuickTextDocument* document, double factor) {
    qor::app::applyLineHeight(document, factor);
  }
};

}  // namespace qor::app
