#pragma once
// The update check at start and the state of the update notice.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/update_model.h"

namespace qor::app {

class UpdateViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  Q_PROPERTY(bool showUpdate READ showUpdate NOTIFY showUpdateChanged)
  Q_PROPERTY(QString desc READ desc NOTIFY updateModelChanged)
  Q_PROPERTY(bool isForced READ isForced NOTIFY updateModelChanged)
  Q_PROPERTY(QString versionNum READ versionNum NOTIFY versionChanged)
  Q_PROPERTY(QString buildNum READ buildNum NOTIFY versionChanged)

 public:
  using QObject::QObject;

  bool showUpdate() const { return _showUpdate; }
  void setShowUpdate(bool show);
  const UpdateModel& updateModel() const { return _updateModel; }
  QString desc() const { return _updateModel.desc.value_or(QString()); }
  bool isForced() const { return _updateModel.isForced(); }
  const QString& versionNum() const { return _versionNum; }
  const QString& buildNum() const { return _buildNum; }

  // Reads the App's version and build number, then checks for an update.
  void initUpdateViewModel();
  // Asks the account service whether a newer build exists; a time-out asks again at once.
  void checkUpdate();

  // The close icon and "Remind me later": a forced update cannot be put off.
  Q_INVOKABLE void remindLater();
  // "Update and restart": the download page opens in the browser; the notice stays.
  Q_INVOKABLE void updateAndRestart();

 signals:
  void showUpdateChanged();
  void updateModelChanged();
  void versionChanged();

 private:
  void onAnswer(const std::optional<UpdateModel>& update);
  static void showForcedNotice();

  bool _showUpdate = false;
  UpdateModel _updateModel;
  QString _versionNum;
  QString _buildNum;
};

}  // namespace qor::app
