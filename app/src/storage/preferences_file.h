#pragma once
// The App's per-user key-value store: text values under text keys, kept as one JSON object in a
// file that only its owner may read. Every change rewrites the file atomically (temporary file,
// flush to disk, rename), so a crash leaves the old or the new contents, never a mix.
// Reads go to the file each time: it is small, and every reader sees the latest write.

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace qor::app {

class PreferencesFile {
 public:
  explicit PreferencesFile(QString path);

  // <per-user configuration directory>/preferences.json
  static QString defaultPath();

  const QString& path() const { return _path; }

  // Nothing when the key, or a readable file, is absent.
  std::optional<QString> value(const QString& key) const;
  // False when the file could not be written; the old contents then stay.
  bool setValue(const QString& key, const QString& value);
  bool remove(const QString& key);
  // Several keys in one write, so that a crash keeps them all old or all new: each change sets
  // its key to the text, or removes the key when the text is absent.
  using Change = std::pair<QString, std::optional<QString>>;
  bool update(const std::vector<Change>& changes);

 private:
  QString _path;
};

}  // namespace qor::app
