// The area fields and their lists: the rows each kind shows for what the user typed, their
// texts, which list is open, and what a choice does to the fields below it.
#include <QtTest>

#include "view_model/search_view_model.h"

using namespace qor::app;

namespace {

// Reads the rows through the model's own data() interface, so an active filter shapes the result.
// Row order is kept, so the comparisons check order as well as content.
QStringList shownNames(const AreaListModel& model) {
  QStringList names;
  for (int row = 0; row < model.rowCount(); ++row) {
    names.append(model.data(model.index(row), AreaListModel::NameRole).toString());
  }
  return names;
}

// The stored country list, as the web API gives it: without "Random".
std::vector<AreaModel> storedCountries() {
  return {{"United States", "us", "US"},
          {"Russia", "ru", "RU"},
          {"Australia", "au", "AU"},
          {"Germany", "de", "DE"}};
}

// setCountryList shows the list as given, so Random has to be in it already. initSearchViewModel
// puts that row in front itself, which is why it is fed storedCountries() instead.
std::vector<AreaModel> countries() {
  return {AreaModel::random(),
          {"United States", "us", "US"},
          {"Russia", "ru", "RU"},
          {"Australia", "au", "AU"},
          {"Germany", "de", "DE"}};
}

}  // namespace

class TestAreaLists : public QObject {
  Q_OBJECT

 private slots:
  // Codes are searched in any letter case; names are not.
  void countrySearchMatchesTheCode_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("nothing typed") << "" << QStringList{"Random", "US", "RU", "AU", "DE"};
    // The match is anywhere in the code, not just at its start: "u" finds RU and AU as well as US,
    // while DE and Random hold no "u" and drop out.
    QTest::newRow("lower case") << "u" << QStringList{"US", "RU", "AU"};
    QTest::newRow("upper case") << "U" << QStringList{"US", "RU", "AU"};
    QTest::newRow("whole code") << "de" << QStringList{"DE"};
    // "united" occurs in the name United States but in no code, so no row is left.
    QTest::newRow("English name") << "united" << QStringList{};
    QTest::newRow("Random by its code") << "rand" << QStringList{"Random"};
  }
  void countrySearchMatchesTheCode() {
    QFETCH(QString, query);
    QFETCH(QStringList, shown);
    SearchViewModel search;
    search.setCountryList(countries());
    search.searchCountry(query);
    QCOMPARE(shownNames(*search.countryModels()), shown);
  }

  void countryRowsNameTheCodeAndTheFlag() {
    SearchViewModel search;
    search.setCountryList(countries());
    const AreaListModel& model = *search.countryModels();
    QCOMPARE(model.data(model.index(0), AreaListModel::LabelRole).toString(), "Random");
    // The label puts the code in brackets and two spaces before the name. The Random row above has
    // neither brackets nor code.
    QCOMPARE(model.data(model.index(1), AreaListModel::LabelRole).toString(),
             "[US]  United States");
    QVERIFY(model.data(model.index(0), AreaListModel::FlagSourceRole).toString().endsWith("peer.svg"));
    QVERIFY(model.data(model.index(1), AreaListModel::FlagSourceRole).toString().endsWith("country/us.svg"));
  }

  // A new list of states shows whole, whatever was typed for the last one.
  void statesAndCitiesFilterTheSameWay() {
    SearchViewModel search;
    search.setStateList({"Random", "Texas", "Utah", "Ohio"});
    // Matching ignores case here too: "T" finds the small "t" in Utah. Random and Ohio have no "t"
    // and are hidden.
    search.searchState("T");
    QCOMPARE(shownNames(*search.stateModels()), (QStringList{"Texas", "Utah"}));
    // Neither Random nor Bavaria contains a "t", so a filter left over from the search above would
    // leave this list empty.
    search.setStateList({"Random", "Bavaria"});
    QCOMPARE(shownNames(*search.stateModels()), (QStringList{"Random", "Bavaria"}));
    search.setCityList({"Random", "Austin", "Dallas"});
    // "AS" occurs in Dallas. Austin has both letters but not side by side, so it is filtered out.
    search.searchCity("AS");
    QCOMPARE(shownNames(*search.cityModels()), QStringList{"Dallas"});
    // showsName follows the filtered rows, not the full list: Austin is still in the list that was
    // set, yet it counts as not shown.
    QVERIFY(search.cityModels()->showsName("Dallas"));
    QVERIFY(!search.cityModels()->showsName("Austin"));
  }

  void openingResetsTheFieldsAndTheLists() {
    SearchViewModel search;
    // A field, a list and an open view are filled first, so that the reset has something to clear
    // in all three.
    search.setCountryController("US");
    search.setStateList({"Random", "Texas"});
    search.showStateSearchView();
    search.initSearchViewModel(storedCountries());
    QCOMPARE(search.countryController(), QString());
    QVERIFY(!search.isShowStateSearch());
    QCOMPARE(shownNames(*search.countryModels()), (QStringList{"Random", "US", "RU", "AU", "DE"}));
    QCOMPARE(search.stateModels()->rowCount(), 0);
    // No stored country list: not even "Random".
    search.initSearchViewModel(std::nullopt);
    // The call before this one left five rows, so zero rows shows that the old list was dropped
    // and not merely kept.
    QCOMPARE(search.countryModels()->rowCount(), 0);
  }

  void oneListIsOpenAtATime() {
    SearchViewModel search;
    search.showCountrySearchView();
    search.showCitySearchView();
    QVERIFY(search.isShowCitySearch() && !search.isShowCountrySearch());
    // The flip calls depend on the current state: this one closes the open city list, and the next
    // one opens the closed state list.
    search.flipCitySearchView();
    QVERIFY(!search.isShowCitySearch());
    search.flipStateSearchView();
    QVERIFY(search.isShowStateSearch());
    search.removeAllSearchView();
    QVERIFY(!search.isShowStateSearch() && !search.isShowCountrySearch() && !search.isShowCitySearch());
  }

  // A new country empties state and city; a name the list does not show changes nothing.
  void choosingAnAreaEmptiesTheFieldsBelowIt() {
    SearchViewModel search;
    search.initSearchViewModel(storedCountries());
    search.setStateList({"Random", "Texas"});
    search.setCityList({"Random", "Austin"});
    QStringList chosen;
    // Collects the names that the callback receives. selectCity takes no callback, so Austin does
    // not appear in the expected list.
    const auto note = [&](const QString& name) { chosen.append(name); };
    search.showCountrySearchView();
    // This empties the state and city fields but must leave their lists alone, because the next
    // two choices need Texas and Austin to be shown.
    search.selectCountry("US", note);
    search.selectState("Texas", note);
    search.selectCity("Austin");
    QCOMPARE(chosen, (QStringList{"US", "Texas"}));
    QCOMPARE(search.cityController(), QStringLiteral("Austin"));
    // A successful choice also closes the list that it was made from.
    QVERIFY(!search.isShowCountrySearch());

    // "d" keeps DE and the "d" in Random but hides RU, which makes the next choice one that has to
    // be ignored.
    search.searchCountry("d");
    search.selectCountry("RU", note);  // filtered out
    QCOMPARE(search.countryController(), QStringLiteral("US"));
    search.selectCountry("DE", note);
    QCOMPARE(search.countryController(), QStringLiteral("DE"));
    QCOMPARE(search.stateController(), QString());
    QCOMPARE(search.cityController(), QString());
    QCOMPARE(chosen.last(), QStringLiteral("DE"));
  }

  void areaFieldsDropChineseIdeographs() {
    SearchViewModel search;
    // The ideographs are removed and the rest of the text is kept, so mixed input ends as "US".
    // The city below has nothing else in it and ends empty.
    search.setCountryController(QString::fromUtf8("美国US"));
    QCOMPARE(search.countryController(), QStringLiteral("US"));
    search.setCityController(QString::fromUtf8("奥斯汀"));
    QCOMPARE(search.cityController(), QString());
  }
};

QTEST_MAIN(TestAreaLists)
#include "tst_area_lists.moc"
