/*
 * Declares a flat, read-only list model whose rows are replaced as a whole and read by role name
 * from QML.
 */
#pragma once
// The rows of the API reference's parameter table.

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "model/param_guide_model.h"

namespace qor::app {

class ParamGuideListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the tutorial view model")

 public:
  // Starts one above Qt::UserRole to stay clear of Qt's built-in roles. A new role also needs a
  // case in data() and a name in roleNames().
  enum Role { NameRole = Qt::UserRole + 1, TypeRole, RequiredRole, ExplanationRole };
  Q_ENUM(Role)

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setRows(std::vector<ParamGuideModel> rows);
  const std::vector<ParamGuideModel>& rows() const { return _rows; }

 private:
  // The position in this vector is the model's row number.
  std::vector<ParamGuideModel> _rows;
};

}  // namespace qor::app
