/*
 * Keeps one proxy's request log current while its panel is open and shows the part that passes the
 * filters. `open` starts a timer whose `refresh` sends the change mark of the last answer;
 * `applyLog` merges the reply into `_entries` by id, and `showFiltered` copies the matching
 * entries into the rows. `_serial` ties a reply to the opening that asked for it, so one that
 * comes after `close` is ignored. The recording switch follows the core's replies, while the
 * user's choice is kept in local storage.
 */
#include "view_model/request_log_view_model.h"

#include <QPointer>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "http/request_repository.h"
#include "language/translator.h"
#include "storage/local_storage.h"
#include "view_model/request_log_csv.h"

namespace qor::app {
namespace {

QString translated(const char* key) {
  return Translator::instance().translate(QString::fromLatin1(key));
}

bool containsText(const QString& text, const QString& needle) {
  return text.contains(needle, Qt::CaseInsensitive);
}

}  // namespace

RequestLogViewModel::RequestLogViewModel(QObject* parent) : QObject(parent) {
  _timer.setInterval(kPeriodMs);
  connect(&_timer, &QTimer::timeout, this, &RequestLogViewModel::refresh);
}

void RequestLogViewModel::setFilterText(const QString& text) {
  if (_filterText == text) return;
  _filterText = text;
  emit filterChanged();
  // Filters the entries already held; the core is not asked.
  showFiltered();
}

void RequestLogViewModel::setFailedOnly(bool failedOnly) {
  if (_failedOnly == failedOnly) return;
  _failedOnly = failedOnly;
  emit filterChanged();
  showFiltered();
}

QUrl RequestLogViewModel::exportFolder() {
  // Not every home has a documents folder; the dialog would offer one that cannot be written.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QUrl::fromLocalFile(!documents.isEmpty() && QDir(documents).exists() ? documents
                                                                              : QDir::homePath());
}

QString RequestLogViewModel::exportFileName() const {
  QString name = _proxyName;
  // Only what every file system takes in a name.
  for (QChar& character : name) {
    // Letters of any script stay, while dots, spaces and slashes become underscores: "My proxy #1"
    // gives request-log-My_proxy__1.csv.
    if (!character.isLetterOrNumber() && character != QLatin1Char('-'))
      character = QLatin1Char('_');
  }
  return QStringLiteral("request-log-") + (name.isEmpty() ? QString::number(_proxyIndex) : name) +
         QStringLiteral(".csv");
}

void RequestLogViewModel::open(int proxyIndex, const QString& name) {
  if (proxyIndex == _proxyIndex) {
    refresh();
    return;
  }
  // Drops the previous proxy's entries, change mark and pending read, none of which apply to the
  // new one.
  close();
  _proxyIndex = proxyIndex;
  _proxyName = name;
  // The stored choice stands in until the core's first reply tells the real state.
  if (_recording != InitialBinding::localStorage().getRecordRequests()) {
    _recording = !_recording;
    emit recordingChanged();
  }
  emit openChanged();
  refresh();
  _timer.start();
}

void RequestLogViewModel::close() {
  if (!visible()) return;
  _timer.stop();
  ++_serial;  // a read under way is dropped when it answers
  _reading = false;
  _proxyIndex = -1;
  _proxyName.clear();
  _changed = 0;
  _entries.clear();
  setError({});
  showFiltered();
  emit openChanged();
}

void RequestLogViewModel::refresh() {
  if (!visible() || _reading) return;
  _reading = true;
  const int serial = _serial;
  QPointer<RequestLogViewModel> self(this);
  InitialBinding::requestRepository().getRequestLogRequest(
      [self, serial](int, const QString& message) {
        if (!self || serial != self->_serial) return;
        // Entries and `_changed` are kept on a failure, so the next tick carries on from the same
        // point.
        self->_reading = false;
        self->setError(message);
      },
      _proxyIndex, _changed,
      [self, serial](const Json& payload) {
        if (self) self->applyLog(serial, payload);
      });
}

void RequestLogViewModel::applyLog(int serial, const Json& payload) {
  if (serial != _serial) return;
  _reading = false;
  setError({});
  // Has to run before the check of `_recording` below, which needs the state this reply reports.
  readSetting(payload);
  qint64 changed = 0;
  int capacity = 0;
  if (!payload.is_object() || !readRequired(payload, "changed", changed) ||
      !readRequired(payload, "capacity", capacity)) {
    return;
  }
  if (changed < _changed || !_recording) {
    // The core emptied the log (recording switched off, the proxy replaced): read it anew.
    _entries.clear();
    _changed = 0;
    showFiltered();
    // With `_changed` at 120 and a reply of 5, this asks again from 0, and 5 then passes the
    // check. While recording is off an immediate read would end up here each time, so the timer
    // alone goes on asking.
    if (_recording) refresh();
    return;
  }
  for (RequestLogEntry& entry : RequestLogEntry::listFromPayload(payload)) {
    const qint64 id = entry.id;
    _entries.insert_or_assign(id, std::move(entry));
  }
  // The core keeps `capacity` entries; the oldest beyond them are gone there too.
  while (capacity > 0 && _entries.size() > static_cast<std::size_t>(capacity)) {
    _entries.erase(std::prev(_entries.end()));
  }
  // Moves on only after the merge; a reply without its required fields returns earlier and leaves
  // the mark as it was.
  _changed = changed;
  showFiltered();
}

bool RequestLogViewModel::shows(const RequestLogEntry& entry) const {
  if (_failedOnly && !entry.failed()) return false;
  const QString needle = _filterText.trimmed();
  if (needle.isEmpty()) return true;
  const QString resultKey = RequestLogModel::resultKey(entry.result);
  return containsText(entry.target, needle) ||
         (entry.status > 0 && containsText(QString::number(entry.status), needle)) ||
         containsText(resultKey, needle) ||
         containsText(Translator::instance().translate(resultKey), needle) ||
         containsText(entry.error, needle);
}

void RequestLogViewModel::showFiltered() {
  std::vector<RequestLogEntry> shown;
  for (const auto& [id, entry] : _entries) {
    if (shows(entry)) shown.push_back(entry);
  }
  // The map's order is passed on as it is, and `replace` needs the highest id first.
  _rows.replace(std::move(shown));
  emit entriesChanged();
}

void RequestLogViewModel::setError(const QString& error) {
  if (_error == error) return;
  _error = error;
  emit errorChanged();
}

void RequestLogViewModel::readSetting(const Json& payload) {
  bool enabled = _recording;
  if (!payload.is_object() || !readRequired(payload, "enabled", enabled) || enabled == _recording) {
    return;
  }
  _recording = enabled;
  emit recordingChanged();
}

void RequestLogViewModel::setRecording(bool record) {
  InitialBinding::localStorage().saveRecordRequests(record);
  sendSetting(record);
}

void RequestLogViewModel::coreAnswered() {
  if (!_settingPending) return;
  // Cleared before sending, so later answers do not send the stored choice again.
  _settingPending = false;
  sendSetting(InitialBinding::localStorage().getRecordRequests());
}

// The switch shows what the core has: a refusal puts it back.
void RequestLogViewModel::sendSetting(bool record) {
  QPointer<RequestLogViewModel> self(this);
  InitialBinding::requestRepository().setRequestLogRequest(
      [self](int, const QString&) {
        // `_recording` has not changed here; the signal makes a bound switch read it again.
        if (self) emit self->recordingChanged();
      },
      record,
      [self](const Json& payload) {
        if (!self) return;
        self->readSetting(payload);
        self->refresh();
      });
}

void RequestLogViewModel::exportCsv(const QUrl& file) {
  LoadingOverlay& overlay = InitialBinding::loadingOverlay();
  const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
  // Writes to a temporary file until `commit`, so a failed export leaves an existing file of that
  // name as it was.
  QSaveFile out(path);
  // Only the rows that pass the filters are exported, in the order shown.
  const QByteArray text = requestLogCsv(_rows.rows()).toUtf8();
  if (!file.isLocalFile() || !out.open(QIODevice::WriteOnly) || out.write(text) != text.size() ||
      !out.commit()) {
    const QString reason = file.isLocalFile() ? out.errorString() : translated("Not a local file");
    // Both values go in with one `arg` call, so a "%2" inside the path is not taken for a
    // placeholder.
    overlay.showError(translated("Could not save %1: %2").arg(path, reason));
    return;
  }
  overlay.showSuccess(translated("Saved to %1").arg(path));
}

}  // namespace qor::app
