#pragma once
// The App's colours, by role, for the views to bind to instead of writing literals.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qor::app {

class Theme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QColor textPrimary READ textPrimary CONSTANT)
  Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
  Q_PROPERTY(QColor accent READ accent CONSTANT)
  Q_PROPERTY(QColor divider READ divider CONSTANT)

 public:
  using QObject::QObject;

  static QColor textPrimary() { return QColor(0x33, 0x33, 0x33); }
  static QColor textSecondary() { return QColor(0x43, 0x55, 0x6B); }
  static QColor accent() { return QColor(0x41, 0x64, 0xF6); }
  static QColor divider() { return QColor(0xEB, 0xEE, 0xF5); }
};

}  // namespace qor::app
