#pragma once
// The area fields of the proxy dialogs (country, state, city), each with its floating list of
// choices: every entry of the kind, and the rows shown for what the user typed. Both dialogs share
// the one instance and reset it when they open. A field sends only an entry of its list (or
// nothing); text that is none says so under the field.

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <variant>
#include <vector>

#include "model/area_model.h"
#include "view_model/area_list_model.h"
#include "view_model/proxy_form_rules.h"

namespace qor::app {

class SearchViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  // The three fields' texts: what the dialogs send as country, state and city. Chinese
  // ideographs are dropped as they are typed or pasted.
  Q_PROPERTY(QString countryController READ countryController WRITE setCountryController NOTIFY
                 fieldsChanged)
  Q_PROPERTY(
      QString stateController READ stateController WRITE setStateController NOTIFY fieldsChanged)
  Q_PROPERTY(
      QString cityController READ cityController WRITE setCityController NOTIFY fieldsChanged)
  Q_PROPERTY(bool isShowCountrySearch READ isShowCountrySearch NOTIFY listsShownChanged)
  Q_PROPERTY(bool isShowStateSearch READ isShowStateSearch NOTIFY listsShownChanged)
  Q_PROPERTY(bool isShowCitySearch READ isShowCitySearch NOTIFY listsShownChanged)
  // What is wrong with each field's text (a translation key), or empty.
  Q_PROPERTY(QString countryProblem READ countryProblem NOTIFY problemsChanged)
  Q_PROPERTY(QString stateProblem READ stateProblem NOTIFY problemsChanged)
  Q_PROPERTY(QString cityProblem READ cityProblem NOTIFY problemsChanged)
  Q_PROPERTY(QStringList stateList READ stateList NOTIFY stateListChanged)
  Q_PROPERTY(QStringList cityList READ cityList NOTIFY cityListChanged)
  // The rows of the three floating lists, filtered by what the user typed.
  Q_PROPERTY(qor::app::AreaListModel* countryModels READ countryModels CONSTANT)
  Q_PROPERTY(qor::app::AreaListModel* stateModels READ stateModels CONSTANT)
  Q_PROPERTY(qor::app::AreaListModel* cityModels READ cityModels CONSTANT)

 public:
  using Then = std::function<void(const QString& name)>;

  // What the three fields send: each an entry's code, "Random" or empty.
  struct Areas {
    QString country;
    QString state;
    QString city;
  };

  static constexpr const char* kNoMatchingArea = "No matching area";
  static constexpr const char* kPickFromTheList = "Pick an area from the list";

  explicit SearchViewModel(QObject* parent = nullptr);

  // Empty fields, closed lists, the stored countries ("Random" first), no states, no cities.
  void initSearchViewModel(const std::optional<std::vector<AreaModel>>& storedCountries);

  const QString& countryController() const { return _country; }
  void setCountryController(const QString& text);
  const QString& stateController() const { return _state; }
  void setStateController(const QString& text);
  const QString& cityController() const { return _city; }
  void setCityController(const QString& text);
  // The country of a stored proxy: the field shows it as its list row does, when the list has it.
  void presetCountry(const QString& code);

  QString countryProblem() const { return problemOf(matchIn(_countryModels, _country)); }
  QString stateProblem() const { return problemOf(matchIn(_stateModels, _state)); }
  QString cityProblem() const { return problemOf(matchIn(_cityModels, _city)); }
  // The codes to send, or the first field (top down) whose text is no entry of its list.
  std::variant<Areas, proxy_form::FieldProblem> areas() const;

  bool isShowCountrySearch() const { return _shown == List::Country; }
  bool isShowStateSearch() const { return _shown == List::State; }
  bool isShowCitySearch() const { return _shown == List::City; }
  // Each opens its list and closes the other two; the arrows flip only their own list.
  Q_INVOKABLE void showCountrySearchView() { show(List::Country); }
  Q_INVOKABLE void showStateSearchView() { show(List::State); }
  Q_INVOKABLE void showCitySearchView() { show(List::City); }
  Q_INVOKABLE void flipCountrySearchView() { flip(List::Country); }
  Q_INVOKABLE void flipStateSearchView() { flip(List::State); }
  Q_INVOKABLE void flipCitySearchView() { flip(List::City); }
  Q_INVOKABLE void removeAllSearchView() { show(List::None); }

  // The whole lists ("all...Models"); each assignment shows the whole list again.
  const std::vector<AreaModel>& countryList() const { return _countryList; }
  void setCountryList(std::vector<AreaModel> countries);
  QStringList stateList() const { return _stateModels.allNames(); }
  void setStateList(const QStringList& states);
  QStringList cityList() const { return _cityModels.allNames(); }
  void setCityList(const QStringList& cities);

  AreaListModel* countryModels() { return &_countryModels; }
  AreaListModel* stateModels() { return &_stateModels; }
  AreaListModel* cityModels() { return &_cityModels; }

  // Each shows the entries whose code, then those whose name, contains `query` in any letter
  // case; empty shows all.
  Q_INVOKABLE void searchCountry(const QString& query) { _countryModels.filter(query); }
  Q_INVOKABLE void searchState(const QString& query) { _stateModels.filter(query); }
  Q_INVOKABLE void searchCity(const QString& query) { _cityModels.filter(query); }

  // A choice from a shown list: the field takes it, the fields below it empty, then `then`.
  // A name the list does not show changes nothing.
  void selectCountry(const QString& name, const Then& then);
  void selectState(const QString& name, const Then& then);
  void selectCity(const QString& name);

 signals:
  void fieldsChanged();
  void problemsChanged();
  void listsShownChanged();
  void countryListChanged();
  void stateListChanged();
  void cityListChanged();

 private:
  enum class List { None, Country, State, City };
  void show(List list);
  void flip(List list) { show(_shown == list ? List::None : list); }
  // "Random" stands for no area in every field, also before its list has loaded.
  static AreaListModel::Match matchIn(const AreaListModel& list, const QString& text);
  static QString problemOf(const AreaListModel::Match& match);

  QString _country;
  QString _state;
  QString _city;
  List _shown = List::None;
  std::vector<AreaModel> _countryList;
  AreaListModel _countryModels;
  AreaListModel _stateModels;
  AreaListModel _cityModels;
};

}  // namespace qor::app
