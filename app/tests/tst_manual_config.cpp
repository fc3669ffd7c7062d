// The manual configuration editor's text and the /manualChange config made from an edit.

#include <QtTest>

#include "view_model/manual_config.h"

using namespace qor::app;

namespace {

// Throws on malformed text, so a slip in the test data ends the test instead of passing as an
// empty value.
Json parse(const char* text) { return Json::parse(text); }

// Fills only the index and the two fields hidden from the editor, which the tests here depend on.
ProxyModel loadedProxy(int index, std::optional<QString> url, std::optional<QString> region) {
  ProxyModel proxy;
  proxy.index = index;
  proxy.proxy_url = std::move(url);
  proxy.proxy_server_region = std::move(region);
  return proxy;
}

// Turns either outcome into text. An edit that is wrongly accepted yields "<sent>", so the failed
// comparison shows what happened.
QString problemOf(const std::variant<Json, ManualConfigProblem>& result) {
  const auto* problem = std::get_if<ManualConfigProblem>(&result);
  return problem ? problem->message : QStringLiteral("<sent>");
}

}  // namespace

class TestManualConfig : public QObject {
  Q_OBJECT

 private slots:
  // The other keys of the payload go back as loaded, in their order; each proxy gets the hidden
  // fields of the loaded proxy with its index, and loses them where that proxy had none.
  void configKeepsThePayloadAndRestoresTheHiddenFields() {
    const Json loaded = parse(
        R"({"proxy_url":"127.0.0.1:4950","contact":{"proxies":[],"x":1},"proxy_name":"TcpProxy"})");
    const std::vector<ProxyModel> proxies = {loadedProxy(4, "up:1", "eu"),
                                             loadedProxy(7, std::nullopt, std::nullopt)};
    const QString edited = QString::fromUtf8(
        R"({"proxies":[{"index":7,"name":"名字","port":10000,"multiply":1,"proxy_url":"typed"},)"
        R"({"index":4,"name":"b","port":10001,"multiply":1}]})");

    const auto result = manualChangeConfig(edited, loaded, proxies);
    QVERIFY(std::holds_alternative<Json>(result));
    QCOMPARE(std::get<Json>(result).dump(),
             parse(R"({"proxy_url":"127.0.0.1:4950","contact":{"proxies":[)"
                   R"({"index":7,"name":"名字","port":10000,"multiply":1},)"
                   R"({"index":4,"name":"b","port":10001,"multiply":1,"proxy_url":"up:1",)"
                   R"("proxy_server_region":"eu"}]},)"
                   R"("proxy_name":"TcpProxy"})")
                 .dump());
  }

  void textsThatCannotBeSent_data() {
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("problem");
    const QString shape = QStringLiteral(
        "The configuration must be an object whose \"proxies\" is a list of objects");
    QTest::newRow("empty") << ""
                           << "The configuration is not valid JSON: line 1, column 1";
    // Columns count characters, not octets.
    QTest::newRow("after wide characters")
        << QString::fromUtf8("{\"proxies\": [\n  {\"name\": \"名字\",,}]}")
        << "The configuration is not valid JSON: line 2, column 17";
    QTest::newRow("a list") << "[]" << shape;
    QTest::newRow("no proxies") << "{}" << shape;
    QTest::newRow("proxies not a list") << "{\"proxies\": {}}" << shape;
    QTest::newRow("an element not an object") << "{\"proxies\": [1]}" << shape;
    QTest::newRow("index not loaded")
        << "{\"proxies\": [{\"index\": 3}]}"
        << "No loaded proxy has the index 3: reload the configuration";
    QTest::newRow("index not a number")
        << "{\"proxies\": [{\"index\": \"4\"}]}"
        << "No loaded proxy has the index \"4\": reload the configuration";
    QTest::newRow("no index") << "{\"proxies\": [{}]}"
                              << "No loaded proxy has the index -: reload the configuration";
  }

  void textsThatCannotBeSent() {
    QFETCH(QString, edited);
    QFETCH(QString, problem);
    const std::vector<ProxyModel> proxies = {loadedProxy(4, "up:1", "eu")};
    QCOMPARE(problemOf(manualChangeConfig(edited, Json::object(), proxies)), problem);
  }

  // What the core would refuse as "config is invalid", "index repeat" or "port error" is named
  // before sending: the proxy (by its index) and the field. Proxy 3 is changed, proxy 4 is fine.
  void valuesTheCoreRefuses_data() {
    QTest::addColumn<QString>("proxy3");
    QTest::addColumn<QString>("problem");
    QTest::newRow("sent as it is") << R"("port":20000,"multiply":5)"
                                   << "<sent>";
    QTest::newRow("too many ports") << R"("port":20000,"multiply":5000)"
                                    << "Proxy 3: multiply must be 0 to 1000";
    QTest::newRow("fewer than none") << R"("port":20000,"multiply":-1)"
                                     << "Proxy 3: multiply must be 0 to 1000";
    // The core keeps a proxy of no ports.
    QTest::newRow("no ports") << R"("port":20000,"multiply":0)"
                              << "<sent>";
    QTest::newRow("no multiply") << R"("port":20000)"
                                 << "<sent>";
    QTest::newRow("multiply as text") << R"("port":20000,"multiply":"5")"
                                      << "Proxy 3: multiply must be a whole number";
    QTest::newRow("a fraction") << R"("port":20000.5,"multiply":5)"
                                << "Proxy 3: port must be a whole number";
    QTest::newRow("session as text") << R"("port":20000,"multiply":5,"session":"1")"
                                     << "Proxy 3: session must be a whole number";
    QTest::newRow("name as number") << R"("port":20000,"multiply":5,"name":7)"
                                    << "Proxy 3: name must be a text";
    QTest::newRow("country as list") << R"("port":20000,"multiply":5,"country":["us"])"
                                     << "Proxy 3: country must be a text";
    QTest::newRow("open ports of numbers") << R"("port":20000,"multiply":5,"open_ports":[20000])"
                                           << "Proxy 3: open_ports must be a list of texts";
    QTest::newRow("null counts as absent")
        << R"("port":20000,"multiply":5,"name":null,"open_ports":["20000",null])"
        << "<sent>";
    QTest::newRow("no port") << R"("multiply":5)"
                             << "Proxy 3: its ports (port to port + multiply - 1) must lie within "
                                "1 to 65535";
    QTest::newRow("past the last port") << R"("port":65535,"multiply":2)"
                                        << "Proxy 3: its ports (port to port + multiply - 1) must "
                                           "lie within 1 to 65535";
    QTest::newRow("the last port") << R"("port":65534,"multiply":2)"
                                   << "<sent>";
    QTest::newRow("sticky without a session time")
        << R"("port":20000,"multiply":5,"ip_type":2,"session_time":0)"
        << "Proxy 3: a sticky session needs session_time 1 or more";
    QTest::newRow("rotating without a session time")
        << R"("port":20000,"multiply":5,"ip_type":1,"session_time":0)"
        << "<sent>";
    QTest::newRow("ports ending inside proxy 4's") << R"("port":29998,"multiply":5)"
                                                   << "Proxy 3: its ports overlap those of proxy 4";
    QTest::newRow("ports right before proxy 4's") << R"("port":29995,"multiply":5)"
                                                  << "<sent>";
    QTest::newRow("ports inside proxy 4's") << R"("port":30001,"multiply":1)"
                                            << "Proxy 3: its ports overlap those of proxy 4";
  }
  void valuesTheCoreRefuses() {
    QFETCH(QString, proxy3);
    QFETCH(QString, problem);
    const std::vector<ProxyModel> proxies = {loadedProxy(3, "up:1", "eu"),
                                             loadedProxy(4, "up:1", "eu")};
    const QString edited = QStringLiteral(R"({"proxies":[{"index":3,%1},)"
                                          R"({"index":4,"port":30000,"multiply":10}]})")
                               .arg(proxy3);
    QCOMPARE(problemOf(manualChangeConfig(edited, Json::object(), proxies)), problem);
  }

  void aRepeatedIndexIsNamed() {
    const std::vector<ProxyModel> proxies = {loadedProxy(3, "up:1", "eu")};
    const QString edited = QStringLiteral(
        R"({"proxies":[{"index":3,"port":20000,"multiply":1},{"index":3,"port":20005,"multiply":1}]})");
    QCOMPARE(problemOf(manualChangeConfig(edited, Json::object(), proxies)),
             QStringLiteral("Proxy 3: another proxy has the same index"));
  }

  void editableTextHidesTheUpstreamFields() {
    const Json payload = parse(
        R"({"contact":{"proxies":[{"index":1,"proxy_url":"u","name":"a","proxy_server_region":"r"}]}})");
    // The text is the content of "contact", indented by five spaces a level, without the two
    // upstream fields.
    QCOMPARE(editableConfigText(payload),
             QStringLiteral("{\n     \"proxies\": [\n          {\n               \"index\": 1,\n"
                            "               \"name\": \"a\"\n          }\n     ]\n}"));
    // A null list becomes an empty one, so the user starts from a text that already has the
    // required shape.
    QCOMPARE(editableConfigText(parse(R"({"contact":{"proxies":null}})")),
             QStringLiteral("{\n     \"proxies\": []\n}"));
  }
};

// Only text and JSON are handled, so a core application without a window system is enough.
QTEST_GUILESS_MAIN(TestManualConfig)
#include "tst_manual_config.moc"
