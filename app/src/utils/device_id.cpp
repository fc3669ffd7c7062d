/*
 * Returns the stored identifier, even an empty one, and asks the system only when none is stored.
 */
#include "utils/device_id.h"

#include <QSysInfo>

#include "storage/local_storage.h"

namespace qor::app {

QString getUUID(LocalStorage& storage) {
  if (auto stored = storage.getStorageUUID()) return *stored;
  const QString machineId = QString::fromLatin1(QSysInfo::machineUniqueId());
  storage.saveUUID(machineId);
  return machineId;
}

}  // namespace qor::app
