// The create form: what its number fields accept, the region choices from the stored account,
// and the proxy object it sends, key for key.
#include <QStandardPaths>
#include <QtTest>

#include "common/initial_binding.h"
#include "http/canned_http_request.h"
#include "storage/local_storage.h"
#include "view_model/create_proxy_view_model.h"
#include "view_model/proxy_form_rules.h"
#include "view_model/search_view_model.h"

using namespace qor::app;

class TestProxyForm : public QObject {
  Q_OBJECT

  QList<CannedCall> _sent;

  // The four addresses differ, so a region built from the wrong field shows up in a comparison.
  // The common one is what a newly opened form selects.
  static LoginModel signedIn() {
    ProxyDomainModel domain;
    domain.common_continent = QStringLiteral("common.example:4950");
    domain.us_continent = QStringLiteral("us.example:4950");
    domain.sg_continent = QStringLiteral("sg.example:4950");
    domain.de_continent = QStringLiteral("de.example:4950");
    LoginModel login;
    login.proxy_domain = domain;
    return login;
  }

  // What the form sends with these area texts, the lists as they are once the US and Texas are
  // picked; or the field it names to fix.
  static QString sentText(CreateProxyViewModel& form, const QString& country, const QString& state,
                          const QString& city) {
    SearchViewModel areas;
    areas.setCountryList({AreaModel::random(),
                          {"United States", "us", "US"},
                          {"Germany", "de", "DE"},
                          {"Russia", "ru", "RU"}});
    areas.setStateList({"Random", "Texas", "Utah"});
    areas.setCityList({"Random", "Austin", "Dallas"});
    areas.setCountryController(country);
    areas.setStateController(state);
    areas.setCityController(city);
    const auto config = form.config(areas);
    if (const auto* problem = std::get_if<proxy_form::FieldProblem>(&config)) {
      return QStringLiteral("refused: %1: %2").arg(problem->field, problem->message);
    }
    return QString::fromStdString(std::get<Json>(config).dump());
  }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QFile::remove(PreferencesFile::defaultPath());
    InitialBinding::dependencies(
        {[this](LocalStorage&) {
           return std::make_unique<CannedHttpRequest>(
               [this](const CannedCall& call) -> CannedHttpRequest::Outcome {
                 _sent.append(call);
                 return Json{{"code", 1}, {"msg", "ok"}, {"data", nullptr}};
               });
         },
         [] { return std::optional<QString>("127.0.0.1"); }, [] { return QString(); }});
    QVERIFY(InitialBinding::localStorage().saveLoginModel(signedIn()));
  }

  void cleanupTestCase() { InitialBinding::release(); }

  void sessionTimeRules_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("in range") << "30"
                              << "30";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("above 120") << "300"
                               << "120";
    QTest::newRow("a fourth digit") << "1000"
                                    << "1";
    QTest::newRow("a letter") << "3a"
                              << "1";
    QTest::newRow("a sign") << "-5"
                            << "1";
  }
  void sessionTimeRules() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(proxy_form::sessionTimeAfterEdit(typed), kept);
  }

  void proxyNumberRules_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("in range") << "999"
                              << "999";
    QTest::newRow("zero") << "0"
                          << "0";
    QTest::newRow("above 1000") << "1500"
                                << "1000";
    QTest::newRow("a fifth digit") << "10000"
                                   << "1";
    QTest::newRow("a letter") << "1x"
                              << "1";
  }
  void proxyNumberRules() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(proxy_form::proxyNumberAfterEdit(typed), kept);
  }

  void numbersOutOfRangeAreNamed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sessionProblem");
    QTest::addColumn<QString>("numberProblem");
    const QString minutes = QStringLiteral("A sticky session needs 1 to 120 minutes");
    const QString ports = QStringLiteral("Proxy Number must be 1 to 1000");
    QTest::newRow("zero") << "0" << minutes << ports;
    QTest::newRow("empty") << "" << minutes << ports;
    QTest::newRow("one") << "1"
                         << ""
                         << "";
    QTest::newRow("120") << "120"
                         << ""
                         << "";
    QTest::newRow("121") << "121" << minutes << "";
    QTest::newRow("1000") << "1000" << minutes << "";
    QTest::newRow("1001") << "1001" << minutes << ports;
  }
  void numbersOutOfRangeAreNamed() {
    QFETCH(QString, text);
    QFETCH(QString, sessionProblem);
    QFETCH(QString, numberProblem);
    QCOMPARE(proxy_form::sessionTimeProblem(text).value_or(QString()), sessionProblem);
    QCOMPARE(proxy_form::proxyNumberProblem(text).value_or(QString()), numberProblem);
  }

  // The messages under the fields: Session Time only while sticky.
  void fieldMessagesFollowTheForm() {
    CreateProxyViewModel form;
    form.initCreateResource(nullptr);
    form.setSessionTimeController("0");
    QCOMPARE(form.sessionTimeProblemText(), QString());
    form.setSelectedIpType(2);
    QCOMPARE(form.sessionTimeProblemText(), "A sticky session needs 1 to 120 minutes");
    form.increaseSessionTime();
    QCOMPARE(form.sessionTimeProblemText(), QString());
    QCOMPARE(form.proxyNumberProblem(), QString());
    form.setProxyNumberController("0");
    QCOMPARE(form.proxyNumberProblem(), "Proxy Number must be 1 to 1000");
  }

  void stepsStayWithinOneAndOneHundredTwenty() {
    QCOMPARE(proxy_form::sessionTimeIncreased("120"), "120");
    QCOMPARE(proxy_form::sessionTimeIncreased("5"), "6");
    QCOMPARE(proxy_form::sessionTimeDecreased("1"), "1");
    // A value already below the range is lifted to 1, not merely left alone. Empty text, checked
    // below, is not stepped at all.
    QCOMPARE(proxy_form::sessionTimeDecreased("0"), "1");
    QCOMPARE(proxy_form::sessionTimeDecreased("30"), "29");
    QCOMPARE(proxy_form::sessionTimeIncreased(""), "");
    QCOMPARE(proxy_form::sessionTimeDecreased(""), "");
  }

  // Every opening resets the form; the regions are the account's upstream addresses.
  void openingGivesAFreshForm() {
    CreateProxyViewModel form;
    form.initCreateResource(nullptr);
    form.setNameController("office");
    // Type 2 is the sticky kind, and the dialog height follows the choice at once, so a reset has
    // to bring back both.
    form.setSelectedIpType(2);
    form.setProxyNumberController("7");
    QCOMPARE(form.dialogHeight(), CreateProxyViewModel::kStickyHeight);
    // Opening the same object a second time shows that the defaults come from the reset and not
    // just from construction.
    form.initCreateResource(nullptr);
    QCOMPARE(form.nameController(), QString());
    QCOMPARE(form.proxyNumberController(), "1");
    QCOMPARE(form.sessionTimeController(), "5");
    QCOMPARE(form.selectedIpType(), 1);
    QCOMPARE(form.dialogHeight(), CreateProxyViewModel::kRotatingHeight);
    QCOMPARE(form.selectedRegion(), "common.example:4950");
    const QVariantList regions = form.serverRegionItems();
    QCOMPARE(regions.size(), 4);
    // Label and value are separate: the account's us_continent address is listed second, under the
    // label "NA".
    QCOMPARE(regions[1].toMap().value("label").toString(), "NA");
    QCOMPARE(regions[1].toMap().value("value").toString(), "us.example:4950");
  }

  void sentObject_data() {
    QTest::addColumn<int>("ipType");
    QTest::addColumn<QString>("proxyNumber");
    QTest::addColumn<QString>("sessionTime");
    QTest::addColumn<QStringList>("areas");
    QTest::addColumn<QString>("sent");
    QTest::newRow("rotating, 3 ports, default region")
        << 1 << "3"
        << "5" << QStringList{"", "", ""}
        << R"({"name":"office","zone":"qor","ip_type":1,"proxy_server_region":"common.example:4950","proxy_url":"common.example:4950","multiply":3,"country":"","state":"","city":""})";
    QTest::newRow("sticky 30 minutes in a picked city")
        << 2 << "1"
        << "30" << QStringList{"[US]  United States", "Texas", "Austin"}
        << R"({"name":"office","zone":"qor","ip_type":2,"proxy_server_region":"common.example:4950","proxy_url":"common.example:4950","multiply":1,"session_time":30,"country":"US","state":"Texas","city":"Austin"})";
    QTest::newRow("Random sends no area")
        << 1 << "1"
        << "5" << QStringList{"Random", "Random", "Random"}
        << R"({"name":"office","zone":"qor","ip_type":1,"proxy_server_region":"common.example:4950","proxy_url":"common.example:4950","multiply":1})";
    QTest::newRow("typed codes and names in any case send the entries")
        << 1 << "1"
        << "5" << QStringList{"germany", "texas", "DALLAS"}
        << R"({"name":"office","zone":"qor","ip_type":1,"proxy_server_region":"common.example:4950","proxy_url":"common.example:4950","multiply":1,"country":"DE","state":"Texas","city":"Dallas"})";
    QTest::newRow("a code typed in lower case")
        << 1 << "1"
        << "5" << QStringList{"ru", "", ""}
        << R"({"name":"office","zone":"qor","ip_type":1,"proxy_server_region":"common.example:4950","proxy_url":"common.example:4950","multiply":1,"country":"RU","state":"","city":""})";
    QTest::newRow("a country matching nothing")
        << 1 << "1"
        << "5" << QStringList{"zzzz", "", ""} << "refused: Select Country/Region: No matching area";
    QTest::newRow("part of a country's name")
        << 1 << "1"
        << "5" << QStringList{"ger", "", ""}
        << "refused: Select Country/Region: Pick an area from the list";
    QTest::newRow("a state matching nothing")
        << 1 << "1"
        << "5" << QStringList{"US", "Nowhere", ""} << "refused: Select State: No matching area";
    QTest::newRow("a city matching nothing")
        << 1 << "1"
        << "5" << QStringList{"US", "Texas", "Paris"} << "refused: Select City: No matching area";
    QTest::newRow("no ports typed") << 1 << ""
                                    << "5" << QStringList{"", "", ""}
                                    << "refused: Proxy Number: Proxy Number must be 1 to 1000";
    QTest::newRow("no ports") << 1 << "0"
                              << "5" << QStringList{"", "", ""}
                              << "refused: Proxy Number: Proxy Number must be 1 to 1000";
    QTest::newRow("sticky without a time")
        << 2 << "1"
        << "" << QStringList{"", "", ""}
        << "refused: Session Time: A sticky session needs 1 to 120 minutes";
    QTest::newRow("sticky for 0 minutes")
        << 2 << "1"
        << "0" << QStringList{"", "", ""}
        << "refused: Session Time: A sticky session needs 1 to 120 minutes";
    QTest::newRow("the first field to fix, top down")
        << 2 << "0"
        << "0" << QStringList{"", "zzzz", ""} << "refused: Select State: No matching area";
    QTest::newRow("rotating ignores an empty time")
        << 1 << "2"
        << "" << QStringList{"DE", "", ""}
        << R"({"name":"office","zone":"qor","ip_type":1,"proxy_server_region":"common.example:4950","proxy_url":"common.example:4950","multiply":2,"country":"DE","state":"","city":""})";
  }
  void sentObject() {
    QFETCH(int, ipType);
    QFETCH(QString, proxyNumber);
    QFETCH(QString, sessionTime);
    QFETCH(QStringList, areas);
    QFETCH(QString, sent);
    CreateProxyViewModel form;
    form.initCreateResource(nullptr);
    form.setNameController("office");
    form.setSelectedIpType(ipType);
    form.setProxyNumberController(proxyNumber);
    form.setSessionTimeController(sessionTime);
    QCOMPARE(sentText(form, areas[0], areas[1], areas[2]), sent);
  }
};

QTEST_MAIN(TestProxyForm)
#include "tst_proxy_form.moc"
