#include "storage/preferences_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <nlohmann/json.hpp>

namespace qor::app {
namespace {

Q_LOGGING_CATEGORY(lcPreferences, "qor.app.preferences")

using Json = nlohmann::ordered_json;

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A directory needs the execute bit as well, or its owner could not reach the files inside.
constexpr auto kOwnerOnlyDirectory = kOwnerOnly | QFileDevice::ExeOwner;

// The stored object; an unreadable or damaged file counts as empty.
Json readObject(const QString& path) {
  QFile file(path);
  // Before the first save there is no file, which is normal and therefore not logged.
  if (!file.open(QIODevice::ReadOnly)) return Json::object();
  const QByteArray bytes = file.readAll();
  Json object = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
  // Covers text that failed to parse as well as valid JSON of another kind, such as an array.
  if (!object.is_object()) {
    qCWarning(lcPreferences) << "ignoring damaged preferences file" << path;
    return Json::object();
  }
  return object;
}

bool ensureOwnerOnlyDirectory(const QString& directory) {
  if (!QDir().mkpath(directory)) return false;
  // Applied on every write, so a directory that already existed is narrowed too.
  return QFile::setPermissions(directory, kOwnerOnlyDirectory);
}

bool writeObject(const QString& path, const Json& object) {
  if (!ensureOwnerOnlyDirectory(QFileInfo(path).absolutePath())) {
    qCWarning(lcPreferences) << "cannot prepare the directory of" << path;
    return false;
  }
  QSaveFile file(path);
  // The permissions are set on the temporary file before any content goes in, so the values are
  // not readable by others in the meantime.
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly)) {
    qCWarning(lcPreferences) << "cannot write" << path << file.errorString();
    return false;
  }
  const std::string text = object.dump();
  file.write(text.data(), static_cast<qint64>(text.size()));
  // commit() flushes, syncs to disk and renames over the old file; it fails if any write did.
  if (!file.commit()) {
    qCWarning(lcPreferences) << "cannot write" << path << file.errorString();
    return false;
  }
  return true;
}

}  // namespace

PreferencesFile::PreferencesFile(QString path) : _path(std::move(path)) {}

QString PreferencesFile::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
         QStringLiteral("/preferences.json");
}

std::optional<QString> PreferencesFile::value(const QString& key) const {
  const Json object = readObject(_path);
  const auto found = object.find(key.toStdString());
  // A value of another JSON type counts as absent; get<std::string>() would throw on it.
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

bool PreferencesFile::setValue(const QString& key, const QString& value) {
  // The other keys are loaded first because the write replaces the whole file.
  Json object = readObject(_path);
  object[key.toStdString()] = value.toStdString();
  return writeObject(_path, object);
}

bool PreferencesFile::remove(const QString& key) {
  Json object = readObject(_path);
  // Nothing was erased, so the file already is as wanted and the rewrite is spared.
  if (object.erase(key.toStdString()) == 0) return true;
  return writeObject(_path, object);
}

bool PreferencesFile::update(const std::vector<Change>& changes) {
  Json object = readObject(_path);
  for (const auto& [key, value] : changes) {
    if (value) {
      object[key.toStdString()] = value->toStdString();
    } else {
      object.erase(key.toStdString());
    }
  }
  return writeObject(_path, object);
}

}  // namespace qor::app
