#pragma once
// The headers every request carries, built afresh for each one, in their fixed order. A header
// without a value (no stored sign-in yet) is left out.

#include <QByteArray>
#include <QList>
#include <QPair>

namespace qor::app {

class LocalStorage;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Reads the stored sign-in and language and the device identifier (stored on first use).
HeaderList buildRequestHeaders(LocalStorage& storage, qint64 secondsSinceEpoch);

}  // namespace qor::app
