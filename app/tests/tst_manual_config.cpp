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

// manualChangeConfig() returns either the config to send or a problem to show, and
// editableConfigText() makes the text the user edits. Both work on plain values, so no bindings or
// network are involved.
class TestManualConfig : public QObject {
  Q_OBJECT

 private slots:
  // The other keys of the payload go back as loaded, in their order; each proxy gets the hidden
  // fields of the loaded proxy with its index, and loses them where that proxy had none.
  void configKeepsThePayloadAndRestoresTheHiddenFields() {
    // "contact" stands between two other keys to show that it is replaced in place. Its member "x"
    // does not come back, since the edited object takes the place of the whole old one.
    const Json loaded = parse(
        R"({"proxy_url":"127.0.0.1:4950","contact":{"proxies":[],"x":1},"proxy_name":"TcpProxy"})");
    // Proxy 4 has both hidden fields and proxy 7 has neither, which covers restoring as well as
    // removing.
    const std::vector<ProxyModel> proxies = {loadedProxy(4, "up:1", "eu"),
                                             loadedProxy(7, std::nullopt, std::nullopt)};
    // The proxies come in the reverse order, so matching by position would give the wrong result.
    // The address typed for proxy 7 must be dropped.
    const QString edited = QString::fromUtf8(
        R"({"proxies":[{"index":7,"name":"名字","proxy_url":"typed"},{"index":4,"name":"b"}]})");

    const auto result = manualChangeConfig(edited, loaded, proxies);
    QVERIFY(std::holds_alternative<Json>(result));
    // Compared as text, because the order of the keys matters too.
    QCOMPARE(std::get<Json>(result).dump(),
             parse(R"({"proxy_url":"127.0.0.1:4950","contact":{"proxies":[)"
                   R"({"index":7,"name":"名字"},)"
                   R"({"index":4,"name":"b","proxy_url":"up:1","proxy_server_region":"eu"}]},)"
                   R"("proxy_name":"TcpProxy"})")
                 .dump());
  }

  void textsThatCannotBeSent_data() {
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("problem");
    const QString shape = QStringLiteral(
        "The configuration must be an object whose \"proxies\" is a list of objects");
    QTest::newRow("empty") << "" << "The configuration is not valid JSON: line 1, column 1";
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
    // Index 4 is loaded, but the text "4" does not match it: there is no conversion. The message
    // quotes the value as JSON, so the user can see the difference.
    QTest::newRow("index not a number")
        << "{\"proxies\": [{\"index\": \"4\"}]}"
        << "No loaded proxy has the index \"4\": reload the configuration";
    // A missing index is shown as a dash.
    QTest::newRow("no index") << "{\"proxies\": [{}]}"
                              << "No loaded proxy has the index -: reload the configuration";
  }

  void textsThatCannotBeSent() {
    QFETCH(QString, edited);
    QFETCH(QString, problem);
    const std::vector<ProxyModel> proxies = {loadedProxy(4, "up:1", "eu")};
    QCOMPARE(problemOf(manualChangeConfig(edited, Json::object(), proxies)), problem);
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
