#pragma once
// The request log panel of one proxy: what each connection through it did. While the panel is
// open the core's log is read about once a second, each time only what changed since the last
// answer (new entries, and tunnels completed since), merged by entry id; nothing is read while it
// is closed. The filters (a text matched against the host, the status and the result, and "failed
// only") pick the rows shown, which "Export CSV" writes. The "Record requests" switch is kept in
// the preferences and sent to the core once it first answers after a start.

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <map>

#include "model/json_fields.h"
#include "model/request_log_entry.h"
#include "view_model/request_log_model.h"

namespace qor::app {

class RequestLogViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the proxy list view model")
  Q_PROPERTY(bool visible READ visible NOTIFY openChanged)
  Q_PROPERTY(int proxyIndex READ proxyIndex NOTIFY openChanged)
  Q_PROPERTY(QString proxyName READ proxyName NOTIFY openChanged)
  Q_PROPERTY(qor::app::RequestLogModel* rows READ rows CONSTANT)
  Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterChanged)
  Q_PROPERTY(bool failedOnly READ failedOnly WRITE setFailedOnly NOTIFY filterChanged)
  // How many entries the panel holds, and how many of them the filters show.
  Q_PROPERTY(int entryCount READ entryCount NOTIFY entriesChanged)
  Q_PROPERTY(int shownCount READ shownCount NOTIFY entriesChanged)
  // Whether the core records requests (the stored wish until the core has said).
  Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
  // Why the log could not be read (the proxy was deleted, the core is down); empty once it could.
  Q_PROPERTY(QString error READ error NOTIFY errorChanged)
  // What the save dialog offers: the user's documents folder and "request-log-<proxy>.csv".
  Q_PROPERTY(QUrl exportFolder READ exportFolder CONSTANT)
  Q_PROPERTY(QString exportFileName READ exportFileName NOTIFY openChanged)

 public:
  static constexpr int kPeriodMs = 1000;

  explicit RequestLogViewModel(QObject* parent = nullptr);

  bool visible() const { return _proxyIndex >= 0; }
  int proxyIndex() const { return _proxyIndex; }
  const QString& proxyName() const { return _proxyName; }
  RequestLogModel* rows() { return &_rows; }
  const QString& filterText() const { return _filterText; }
  void setFilterText(const QString& text);
  bool failedOnly() const { return _failedOnly; }
  void setFailedOnly(bool failedOnly);
  int entryCount() const { return static_cast<int>(_entries.size()); }
  int shownCount() const { return _rows.rowCount(); }
  bool recording() const { return _recording; }
  // The log is read once a period: only while the panel is open.
  bool polling() const { return _timer.isActive(); }
  const QString& error() const { return _error; }
  static QUrl exportFolder();
  QString exportFileName() const;

  // Opens the panel on the proxy with this core index and starts reading its log.
  Q_INVOKABLE void open(int proxyIndex, const QString& name);
  // Stops reading and forgets the entries.
  Q_INVOKABLE void close();
  // Reads what changed now (unless a read is under way).
  Q_INVOKABLE void refresh();
  // Stores the wish and switches recording in the core (for every proxy).
  Q_INVOKABLE void setRecording(bool record);
  // Writes the rows shown to `file` as CSV; a toast says where they went or why they did not.
  Q_INVOKABLE void exportCsv(const QUrl& file);

  // Takes a /getRequestLog payload of the read numbered `serial`; an answer to an earlier panel
  // is dropped.
  void applyLog(int serial, const Json& payload);
  int serial() const { return _serial; }
  // The next answer of the core (coreAnswered) gets the stored setting: called at each start.
  void sendSettingOnNextAnswer() { _settingPending = true; }
  void coreAnswered();

 signals:
  void openChanged();
  void filterChanged();
  void entriesChanged();
  void recordingChanged();
  void errorChanged();

 private:
  bool shows(const RequestLogEntry& entry) const;
  void showFiltered();
  void setError(const QString& error);
  void readSetting(const Json& payload);
  void sendSetting(bool record);

  QTimer _timer;
  int _proxyIndex = -1;
  QString _proxyName;
  int _serial = 0;
  bool _reading = false;
  qint64 _changed = 0;  // the core's change number of the last answer
  std::map<qint64, RequestLogEntry, std::greater<>> _entries;  // by id, newest first
  RequestLogModel _rows;
  QString _filterText;
  bool _failedOnly = false;
  bool _recording = true;
  bool _settingPending = false;
  QString _error;
};

}  // namespace qor::app
