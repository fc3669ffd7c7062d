#pragma once
// The App's look in one place: colours by role, the two text sizes and the corner radii. Views
// bind to these instead of writing literals.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qor::app {

class Theme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Text
  Q_PROPERTY(QColor textPrimary READ textPrimary CONSTANT)
  Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
  Q_PROPERTY(QColor textMuted READ textMuted CONSTANT)
  Q_PROPERTY(QColor placeholder READ placeholder CONSTANT)
  Q_PROPERTY(QColor textOnAccent READ textOnAccent CONSTANT)
  // Fills and lines
  Q_PROPERTY(QColor accent READ accent CONSTANT)
  Q_PROPERTY(QColor accentPale READ accentPale CONSTANT)
  Q_PROPERTY(QColor danger READ danger CONSTANT)
  Q_PROPERTY(QColor positive READ positive CONSTANT)
  Q_PROPERTY(QColor slate READ slate CONSTANT)
  Q_PROPERTY(QColor surface READ surface CONSTANT)
  Q_PROPERTY(QColor surfaceMuted READ surfaceMuted CONSTANT)
  Q_PROPERTY(QColor rowHover READ rowHover CONSTANT)
  Q_PROPERTY(QColor rowSelected READ rowSelected CONSTANT)
  Q_PROPERTY(QColor border READ border CONSTANT)
  Q_PROPERTY(QColor divider READ divider CONSTANT)
  Q_PROPERTY(QColor iconIdle READ iconIdle CONSTANT)
  Q_PROPERTY(QColor tooltip READ tooltip CONSTANT)
  Q_PROPERTY(QColor scrim READ scrim CONSTANT)
  Q_PROPERTY(QColor shadowOuter READ shadowOuter CONSTANT)
  Q_PROPERTY(QColor shadowInner READ shadowInner CONSTANT)
  Q_PROPERTY(QColor windowButtonHover READ windowButtonHover CONSTANT)
  Q_PROPERTY(QColor windowCloseHover READ windowCloseHover CONSTANT)
  Q_PROPERTY(QColor choiceHover READ choiceHover CONSTANT)
  Q_PROPERTY(QColor choiceSelected READ choiceSelected CONSTANT)
  Q_PROPERTY(QColor panelBorder READ panelBorder CONSTANT)
  // Text sizes (pixels)
  Q_PROPERTY(int fontSmall READ fontSmall CONSTANT)
  Q_PROPERTY(int fontNormal READ fontNormal CONSTANT)
  Q_PROPERTY(int fontTitle READ fontTitle CONSTANT)
  Q_PROPERTY(int fontLarge READ fontLarge CONSTANT)
  Q_PROPERTY(int fontHeading READ fontHeading CONSTANT)
  // The family of code and JSON texts, where columns and brackets must line up.
  Q_PROPERTY(QString fontMonospace READ fontMonospace CONSTANT)
  // Corner radii
  Q_PROPERTY(int radiusSmall READ radiusSmall CONSTANT)
  Q_PROPERTY(int radiusControl READ radiusControl CONSTANT)
  Q_PROPERTY(int radiusPanel READ radiusPanel CONSTANT)
  Q_PROPERTY(int radiusDialog READ radiusDialog CONSTANT)

 public:
  using QObject::QObject;

  static QColor textPrimary() { return QColor(0x33, 0x33, 0x33); }
  // The same value as slate() and LoadingOverlay::backgroundColor(), but each is its own literal,
  // so a change here does not reach the others.
  static QColor textSecondary() { return QColor(0x43, 0x55, 0x6B); }
  static QColor textMuted() { return QColor(0x8A, 0x94, 0xA6); }
  static QColor placeholder() { return QColor(0xA0, 0xA8, 0xB8); }
  static QColor textOnAccent() { return Qt::white; }

  static QColor accent() { return QColor(0x41, 0x64, 0xF6); }
  static QColor accentPale() { return QColor(0xE6, 0xEC, 0xFE); }
  static QColor danger() { return QColor(0xF5, 0x3F, 0x3F); }
  static QColor positive() { return QColor(0x1F, 0xA9, 0x5B); }
  static QColor slate() { return QColor(0x43, 0x55, 0x6B); }
  static QColor surface() { return Qt::white; }
  static QColor surfaceMuted() { return QColor(0xF5, 0xF7, 0xFB); }
  static QColor rowHover() { return QColor(0xEE, 0xF3, 0xFF); }
  static QColor rowSelected() { return QColor(0xF2, 0xF3, 0xF5); }
  static QColor border() { return QColor(0xDC, 0xDC, 0xDC); }
  static QColor divider() { return QColor(0xEB, 0xEE, 0xF5); }
  static QColor iconIdle() { return QColor(0xC8, 0xC8, 0xC8); }
  static QColor tooltip() { return QColor(0x4A, 0x4F, 0x5A); }
  // The fourth argument is alpha from 0 to 255: 0x4D is 77, so the black covers about 30 percent.
  // Colours given with three arguments are opaque.
  static QColor scrim() { return QColor(0, 0, 0, 0x4D); }
  // Alpha 10 of 255, about 4 percent; shadowInner has 18, about 7 percent, and so is the darker of
  // the two.
  static QColor shadowOuter() { return QColor(0, 0, 0, 0x0A); }
  static QColor shadowInner() { return QColor(0, 0, 0, 0x12); }
  // Equal to iconIdle(), so an icon drawn in that colour would vanish against this fill.
  static QColor windowButtonHover() { return QColor(0xC8, 0xC8, 0xC8); }
  // Pure red, stronger than the softer danger().
  static QColor windowCloseHover() { return Qt::red; }
  static QColor choiceHover() { return QColor(0xEB, 0xF1, 0xF7); }
  // A different blue from accent(), so a change of accent leaves selected choices as they are.
  static QColor choiceSelected() { return QColor(0x0D, 0x80, 0xFF); }
  static QColor panelBorder() { return QColor(0xE5, 0xE5, 0xE5); }

  static int fontSmall() { return 11; }
  static int fontNormal() { return 12; }
  static int fontTitle() { return 14; }
  static int fontLarge() { return 16; }
  static int fontHeading() { return 18; }
  static QString fontMonospace() { return QStringLiteral("monospace"); }

  static int radiusSmall() { return 4; }
  static int radiusControl() { return 6; }
  // LoadingOverlay::radius() is also 10 but is a separate literal; change both to keep them alike.
  static int radiusPanel() { return 10; }
  static int radiusDialog() { return 20; }
};

}  // namespace qor::app
