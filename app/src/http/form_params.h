#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace qor::app {

// The fields of a POST body, sent form-encoded in this order.
using FormParams = QList<QPair<QString, QString>>;

}  // namespace qor::app
