#include "view_model/param_guide_list_model.h"

namespace qor::app {

int ParamGuideListModel::rowCount(const QModelIndex& parent) const {
  // A flat list has no children, so a valid parent, meaning one of the rows, reports 0.
  return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QVariant ParamGuideListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ParamGuideModel& row = _rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case NameRole:
      return row.name;
    case TypeRole:
      return row.type;
    case RequiredRole:
      return row.required;
    case ExplanationRole:
      return row.explanation;
    default:
      return {};
  }
}

QHash<int, QByteArray> ParamGuideListModel::roleNames() const {
  return {{NameRole, "name"},
          {TypeRole, "type"},
          {RequiredRole, "required"},
          {ExplanationRole, "explanation"}};
}

void ParamGuideListModel::setRows(std::vector<ParamGuideModel> rows) {
  // The swap must happen between these two calls, so that views drop their old indexes and read
  // the rows afresh.
  beginResetModel();
  _rows = std::move(rows);
  endResetModel();
}

}  // namespace qor::app
