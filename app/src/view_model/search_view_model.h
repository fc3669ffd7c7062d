#pragma once
// The area search lists shared by the proxy dialogs.

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "model/area_model.h"

namespace qor::app {

class SearchViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  Q_PROPERTY(QStringList stateList READ stateList NOTIFY stateListChanged)
  Q_PROPERTY(QStringList cityList READ cityList NOTIFY cityListChanged)

 public:
  using QObject::QObject;

  const std::vector<AreaModel>& countryList() const { return _countryList; }
  void setCountryList(std::vector<AreaModel> countries);

  const QStringList& stateList() const { return _stateList; }
  void setStateList(QStringList states);

  const QStringList& cityList() const { return _cityList; }
  void setCityList(QStringList cities);

 signals:
  void countryListChanged();
  void stateListChanged();
  void cityListChanged();

 private:
  std::vector<AreaModel> _countryList;
  QStringList _stateList;
  QStringList _cityList;
};

}  // namespace qor::app
