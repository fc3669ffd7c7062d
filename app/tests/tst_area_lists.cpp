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

std::vector<AreaModel> countries() {
  return {AreaModel::random(),       {"United States", "us", "US"}, {"Russia", "ru", "RU"},
          {"Australia", "au", "AU"}, {"Algeria", "dz", "DZ"},       {"Germany", "de", "DE"}};
}

}  // namespace

class TestAreaLists : public QObject {
  Q_OBJECT

 private slots:
  // Codes and names are searched in any letter case: the code matches first, then the names
  // that begin with the text, then those that hold it.
  void countrySearchMatchesTheCodeThenTheName_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("nothing typed") << "" << QStringList{"Random", "US", "RU", "AU", "DZ", "DE"};
    QTest::newRow("lower case") << "u" << QStringList{"US", "RU", "AU"};
    QTest::newRow("upper case") << "U" << QStringList{"US", "RU", "AU"};
    QTest::newRow("whole code") << "de" << QStringList{"DE"};
    QTest::newRow("part of a name") << "united" << QStringList{"US"};
    QTest::newRow("a whole name, upper case") << "GERMANY" << QStringList{"DE"};
    QTest::newRow("a name's start before its middle") << "ger" << QStringList{"DE", "DZ"};
    QTest::newRow("code matches before names") << "us" << QStringList{"US", "RU", "AU"};
    QTest::newRow("names only") << "ssi" << QStringList{"RU"};
    QTest::newRow("the row text") << "[de]" << QStringList{"DE"};
    QTest::newRow("nothing") << "zzzz" << QStringList{};
    QTest::newRow("Random by its code") << "rand" << QStringList{"Random"};
  }
  void countrySearchMatchesTheCodeThenTheName() {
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
    QCOMPARE(model.data(model.index(1), AreaListModel::LabelRole).toString(),
             "[US]  United States");
    QVERIFY(
        model.data(model.index(0), AreaListModel::FlagSourceRole).toString().endsWith("peer.svg"));
    QVERIFY(model.data(model.index(1), AreaListModel::FlagSourceRole)
                .toString()
                .endsWith("country/us.svg"));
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
    search.flipCitySearchView();
    QVERIFY(!search.isShowCitySearch());
    search.flipStateSearchView();
    QVERIFY(search.isShowStateSearch());
    search.removeAllSearchView();
    QVERIFY(!search.isShowStateSearch() && !search.isShowCountrySearch() &&
            !search.isShowCitySearch());
  }

  // A new country empties state and city; a name the list does not show changes nothing.
  void choosingAnAreaEmptiesTheFieldsBelowIt() {
    SearchViewModel search;
    search.initSearchViewModel(storedCountries());
    search.setStateList({"Random", "Texas"});
    search.setCityList({"Random", "Austin"});
    QStringList chosen;
    const auto note = [&](const QString& name) { chosen.append(name); };
    search.showCountrySearchView();
    search.selectCountry("US", note);
    search.selectState("Texas", note);
    search.selectCity("Austin");
    QCOMPARE(chosen, (QStringList{"US", "Texas"}));
    QCOMPARE(search.cityController(), QStringLiteral("Austin"));
    QVERIFY(!search.isShowCountrySearch());

    search.searchCountry("d");
    search.selectCountry("RU", note);  // filtered out
    QCOMPARE(search.countryController(), QStringLiteral("[US]  United States"));
    search.selectCountry("DE", note);
    // The field shows the country as its row does; the code is what is sent.
    QCOMPARE(search.countryController(), QStringLiteral("[DE]  Germany"));
    QCOMPARE(std::get<SearchViewModel::Areas>(search.areas()).country, QStringLiteral("DE"));
    QCOMPARE(search.stateController(), QString());
    QCOMPARE(search.cityController(), QString());
    QCOMPARE(chosen.last(), QStringLiteral("DE"));
  }

  // Under each field: nothing for an entry, Random or no text; what to do for other text.
  void fieldProblems_data() {
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("empty") << ""
                           << "" << QStringList{"", ""};
    QTest::newRow("entries") << "[AU]  Australia"
                             << "texas" << QStringList{"", ""};
    QTest::newRow("Random before the states load") << "random"
                                                   << "Random" << QStringList{"", ""};
    QTest::newRow("no match") << "zzzz"
                              << "Nowhere" << QStringList{"No matching area", "No matching area"};
    QTest::newRow("part of entries")
        << "Ger"
        << "tex" << QStringList{"Pick an area from the list", "Pick an area from the list"};
  }
  void fieldProblems() {
    QFETCH(QString, country);
    QFETCH(QString, state);
    QFETCH(QStringList, problems);
    SearchViewModel search;
    search.initSearchViewModel(storedCountries());
    search.setStateList({"Random", "Texas"});
    QSignalSpy changed(&search, &SearchViewModel::problemsChanged);
    search.setCountryController(country);
    search.setStateController(state);
    QCOMPARE((QStringList{search.countryProblem(), search.stateProblem()}), problems);
    QCOMPARE(changed.isEmpty(), country.isEmpty() && state.isEmpty());
  }

  // A stored proxy's country shows as the list shows it; a code the list lacks shows as it is.
  void presetCountryShowsTheRowText() {
    SearchViewModel search;
    search.initSearchViewModel(storedCountries());
    search.presetCountry("us");
    QCOMPARE(search.countryController(), QStringLiteral("[US]  United States"));
    search.presetCountry("ZZZZ");
    QCOMPARE(search.countryController(), QStringLiteral("ZZZZ"));
    QCOMPARE(search.countryProblem(), QStringLiteral("No matching area"));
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
