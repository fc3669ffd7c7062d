#pragma once
// The one loading overlay of the App: a spinner while a request runs, or a short toast. The
// spinner blocks the pointer for the screens below; a toast lets it through. Neither is dismissed
// by a tap.

#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "http/feedback.h"

class QQmlEngine;
class QJSEngine;

namespace qor::app {

class LoadingOverlay : public QObject, public Feedback {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool toastVisible READ toastVisible NOTIFY changed)
  Q_PROPERTY(QString toastText READ toastText NOTIFY changed)
  Q_PROPERTY(ToastKind toastKind READ toastKind NOTIFY changed)
  Q_PROPERTY(int displayDuration READ displayDuration CONSTANT)
  Q_PROPERTY(int indicatorSize READ indicatorSize CONSTANT)
  Q_PROPERTY(int radius READ radius CONSTANT)
  Q_PROPERTY(QColor backgroundColor READ backgroundColor CONSTANT)
  Q_PROPERTY(QColor indicatorColor READ indicatorColor CONSTANT)
  Q_PROPERTY(QColor textColor READ textColor CONSTANT)

 public:
  enum class ToastKind { Info, Success, Error };
  Q_ENUM(ToastKind)

  // No default constructor: QML (Qt 6.4) would build a second, unconnected overlay from it
  // instead of asking create() for the App's one.
  explicit LoadingOverlay(QObject* parent);

  static LoadingOverlay* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

  bool loading() const { return _loading; }
  bool toastVisible() const { return _toastVisible; }
  const QString& toastText() const { return _toastText; }
  ToastKind toastKind() const { return _toastKind; }

  static int displayDuration() { return 2000; }  // ms a toast stays
  static int indicatorSize() { return 45; }
  static int radius() { return 10; }
  static QColor backgroundColor() { return QColor(0x43, 0x55, 0x6B); }
  static QColor indicatorColor() { return Qt::white; }
  static QColor textColor() { return Qt::white; }

  // The spinner replaces any toast; hiding it leaves a toast shown since to run its time.
  void showLoading() override;
  void hideLoading() override;
  void showError(const QString& message) override { showToast(ToastKind::Error, message); }
  void showSuccess(const QString& message) override { showToast(ToastKind::Success, message); }
  void showInfo(const QString& message) { showToast(ToastKind::Info, message); }
  // Hides whatever is shown.
  void dismiss();

 signals:
  void changed();

 private:
  void showToast(ToastKind kind, const QString& text);

  bool _loading = false;
  bool _toastVisible = false;
  QString _toastText;
  ToastKind _toastKind = ToastKind::Info;
  QTimer _toastTimer;
};

}  // namespace qor::app
