#pragma once
// Pointer-hover flags shared by the top bar and the proxy screens: each is set while the pointer
// is over its control and cleared when it leaves.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qor::app {

class HoverManager : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  Q_PROPERTY(bool minimizeHovered MEMBER _minimizeHovered NOTIFY minimizeHoveredChanged)
  Q_PROPERTY(bool maximizeHovered MEMBER _maximizeHovered NOTIFY maximizeHoveredChanged)
  Q_PROPERTY(bool closeHovered MEMBER _closeHovered NOTIFY closeHoveredChanged)
  Q_PROPERTY(bool tutorialHovered MEMBER _tutorialHovered NOTIFY tutorialHoveredChanged)
  Q_PROPERTY(
      bool configSettingHovered MEMBER _configSettingHovered NOTIFY configSettingHoveredChanged)
  Q_PROPERTY(bool copyHovered MEMBER _copyHovered NOTIFY copyHoveredChanged)
  Q_PROPERTY(bool deleteHovered MEMBER _deleteHovered NOTIFY deleteHoveredChanged)
  Q_PROPERTY(bool editHovered MEMBER _editHovered NOTIFY editHoveredChanged)
  Q_PROPERTY(bool codeExampleHovered MEMBER _codeExampleHovered NOTIFY codeExampleHoveredChanged)

 public:
  using QObject::QObject;

 signals:
  // The generated property write emits these only when a value really changes. Code in this class
  // that assigned a field directly would have to emit the signal itself, or bindings would keep
  // the old value.
  void minimizeHoveredChanged();
  void maximizeHoveredChanged();
  void closeHoveredChanged();
  void tutorialHoveredChanged();
  void configSettingHoveredChanged();
  void copyHoveredChanged();
  void deleteHoveredChanged();
  void editHoveredChanged();
  void codeExampleHoveredChanged();

 private:
  bool _minimizeHovered = false;
  bool _maximizeHovered = false;
  bool _closeHovered = false;
  bool _tutorialHovered = false;
  bool _configSettingHovered = false;
  bool _copyHovered = false;
  bool _deleteHovered = false;
  bool _editHovered = false;
  bool _codeExampleHovered = false;
};

}  // namespace qor::app
