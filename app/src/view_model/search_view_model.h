#pragma once
// The area search lists shared by the proxy dialogs.

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "model/area_model.h"
#include "view_model/area_list_model.h"

namespace qor::app {

class SearchViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  Q_PROPERTY(QStringList stateList READ stateList NOTIFY stateListChanged)
  Q_PROPERTY(QStringList cityList READ cityList NOTIFY cityListChanged)
  // The rows of the three floating lists, filtered by what the user typed.
  Q_PROPERTY(AreaListModel* countryModels READ countryModels CONSTANT)
  Q_PROPERTY(AreaListModel* stateModels READ stateModels CONSTANT)
  Q_PROPERTY(AreaListModel* cityModels READ cityModels CONSTANT)

 public:
  using QObject::QObject;

  const std::vector<AreaModel>& countryList() const { return _countryList; }
  void setCountryList(std::vector<AreaModel> countries);

  const QStringList& stateList() const { return _stateList; }
  void setStateList(QStringList states);

  const QStringList& cityList() const { return _cityList; }
  void setCityList(QStringList cities);

  AreaListModel* countryModels() { return &_countryModels; }
  AreaListModel* stateModels() { return &_stateModels; }
  AreaListModel* cityModels() { return &_cityModels; }

  // Each shows the entries whose code contains `query` in any letter case; empty shows all.
  Q_INVOKABLE void searchCountry(const QString& query) { _countryModels.filter(query); }
  Q_INVOKABLE void searchState(const QString& query) { _stateModels.filter(query); }
  Q_INVOKABLE void searchCity(const QString& query) { _cityModels.filter(query); }

 signals:
  void countryListChanged();
  void stateListChanged();
  void cityListChanged();

 private:
  std::vector<AreaModel> _countryList;
  QStringList _stateList;
  QStringList _cityList;
  AreaListModel _countryModels;
  AreaListModel _stateModels;
  AreaListModel _cityModels;
};

}  // namespace qor::app
