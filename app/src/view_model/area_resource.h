#pragma once
// The area choices of a proxy dialog: the country list, and the states of the picked country.

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "model/area_model.h"
#include "model/json_fields.h"

namespace qor::app {

class AreaResource : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantList countryList READ countryListVariant NOTIFY countryListChanged)
  Q_PROPERTY(QStringList stateList READ stateList NOTIFY statesChanged)

 public:
  using QObject::QObject;

  const std::vector<AreaModel>& countryList() const { return _countryList; }
  void setCountryList(std::vector<AreaModel> countries);

  // The states of the picked country: each key a state, in the service's order.
  const Json& stateMap() const { return _stateMap; }
  const QStringList& stateList() const { return _stateList; }
  void setStates(Json stateMap, QStringList stateList);

  // Back to "no country picked": no states.
  Q_INVOKABLE void resetAreaResource();

 signals:
  void countryListChanged();
  void statesChanged();

 private:
  QVariantList countryListVariant() const;

  std::vector<AreaModel> _countryList;
  Json _stateMap = Json::object();
  QStringList _stateList;
};

}  // namespace qor::app
