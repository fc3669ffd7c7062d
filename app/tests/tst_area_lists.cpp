// The area search lists: the rows each kind shows for what the user typed, and their texts.
#include <QtTest>

#include "view_model/search_view_model.h"

using namespace qor::app;

namespace {

QStringList shownNames(const AreaListModel& model) {
  QStringList names;
  for (int row = 0; row < model.rowCount(); ++row) {
    names.append(model.data(model.index(row), AreaListModel::NameRole).toString());
  }
  return names;
}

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
    QTest::newRow("lower case") << "u" << QStringList{"US", "RU", "AU"};
    QTest::newRow("upper case") << "U" << QStringList{"US", "RU", "AU"};
    QTest::newRow("whole code") << "de" << QStringList{"DE"};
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
    QCOMPARE(model.data(model.index(1), AreaListModel::LabelRole).toString(),
             "[US]  United States");
    QVERIFY(model.data(model.index(0), AreaListModel::FlagSourceRole).toString().endsWith("peer.png"));
    QVERIFY(model.data(model.index(1), AreaListModel::FlagSourceRole).toString().endsWith("country/us.svg"));
  }

  // A new list of states shows whole, whatever was typed for the last one.
  void statesAndCitiesFilterTheSameWay() {
    SearchViewModel search;
    search.setStateList({"Random", "Texas", "Utah", "Ohio"});
    search.searchState("T");
    QCOMPARE(shownNames(*search.stateModels()), (QStringList{"Texas", "Utah"}));
    search.setStateList({"Random", "Bavaria"});
    QCOMPARE(shownNames(*search.stateModels()), (QStringList{"Random", "Bavaria"}));
    search.setCityList({"Random", "Austin", "Dallas"});
    search.searchCity("AS");
    QCOMPARE(shownNames(*search.cityModels()), QStringList{"Dallas"});
    QVERIFY(search.cityModels()->showsName("Dallas"));
    QVERIFY(!search.cityModels()->showsName("Austin"));
  }
};

QTEST_MAIN(TestAreaLists)
#include "tst_area_lists.moc"
