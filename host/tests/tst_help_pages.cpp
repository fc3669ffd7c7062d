// The two help pages in the real window (offscreen) with the real core and provider-sim behind it
// (linked_screen_fixture.h): the code samples of the tutorial page, and the manual configuration
// page's editor, which saves the whole proxy list to the core, and its API reference. Screenshots
// in English and Chinese go to <build>/screenshots for review.

#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include "common/loading_overlay.h"
#include "link_catcher.h"
#include "linked_screen_fixture.h"
#include "utils/code_samples.h"
#include "view_model/tutorial_view_model.h"

using namespace qor::app;
using qor::test::controller;
using qor::test::findItem;
using qor::test::LinkCatcher;

namespace {

TutorialViewModel& tutorial() { return *controller().tutorialViewModel(); }

const LanguageModel kEnglish{QStringLiteral("English"), QStringLiteral("en"), QString()};
const LanguageModel kChinese{QString::fromUtf8("繁體中文"), QStringLiteral("zh"),
                             QStringLiteral("tw")};

Json parse(const QString& text) { return Json::parse(text.toStdString(), nullptr, false); }
QString text(const Json& json) { return QString::fromStdString(json.dump(5)); }

}  // namespace

class TestHelpPages : public qor::test::LinkedScreenFixture {
  Q_OBJECT

  // Two proxies on the simulator's upstream: "alpha" (2 ports) and "beta" (1 port).
  void addTwoProxies() {
    clearProxies();
    QVERIFY(addProxy("alpha", "qor", "us", 2, 2) >= 0);
    QVERIFY(addProxy("beta", "qor", "", 1, 1) >= 0);
  }

  // The configuration icon, as the user taps it: the page opens with the core's list loaded.
  void openConfigPage() {
    const Json current = api("/getProxyDetailList").value_or(nullptr);
    click(findItem(*_app, "configSettingIcon"));
    QTRY_VERIFY(controller().showConfigSetting());
    // The spinner shows from the request's start to its answer.
    QTRY_VERIFY_WITH_TIMEOUT(!InitialBinding::loadingOverlay().loading(), 10000);
    QCOMPARE(text(tutorial().loadedProxyConfig()), text(current));
    QTRY_COMPARE(editor()->property("text").toString(), tutorial().configText());
  }

  // What the editor should show for the core's list `list`.
  static Json editableList(Json list) {
    for (Json& proxy : list) {
      proxy.erase("proxy_url");
      proxy.erase("proxy_server_region");
    }
    return {{"proxies", list}};
  }

  QQuickItem* editor() {
    QQuickItem* view = findItem(*_app, QStringLiteral("configEditor"));
    return view ? view->property("editor").value<QQuickItem*>() : nullptr;
  }

  // Replaces the editor's text as a paste would.
  void pasteIntoEditor(const QString& replacement) {
    QVERIFY(editor());
    editor()->setProperty("text", replacement);
    QTRY_COMPARE(tutorial().configText(), replacement);
  }

  void save() { click(findItem(*_app, "configSave")); }

  QString proxyFileText() {
    QFile file(_dataDir.filePath("config/" + _account.username + "/proxy.json"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  // Saving `edited` changes nothing in the core, keeps the page open and shows `problem`.
  void refused(const QString& edited, const QString& problem) {
    const Json before = proxies();
    pasteIntoEditor(edited);
    save();
    QCOMPARE(shownToast(), problem);
    QVERIFY(controller().showConfigSetting());
    QCOMPARE(text(proxies()), text(before));
  }

  // Chromium's view of `url` opened as a link from outside the browser.
  QString openInChromium(const QUrl& url) {
    QTemporaryDir profile;
    QProcess chromium;
    chromium.start(
        QStringLiteral("/usr/bin/chromium"),
        {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--user-data-dir=" + profile.path(), "--dump-dom", url.toString()});
    if (!chromium.waitForFinished(60000)) chromium.kill();
    return QString::fromUtf8(chromium.readAllStandardOutput());
  }

 private slots:
  void initTestCase() {
    if (!qor::test::ProviderSimProcess::isBuilt()) QSKIP("provider-sim is not built");
    launchApp();
  }

  void cleanupTestCase() { _app.reset(); }

  void init() { switchLanguage(kEnglish); }

  void cleanup() {
    controller().setShowConfigSetting(false);
    controller().setShowTutorialPage(false);
    QVERIFY(qor::test::waitForNoToast());
  }

  void eachLanguageTabShowsItsSampleAndCopiesIt() {
    click(findItem(*_app, "tutorialIcon"));
    QTRY_VERIFY(findItem(*_app, "tutorialPage")->isVisible());
    QQuickItem* shown = findItem(*_app, "codeSampleText");
    QCOMPARE(shown->property("text").toString(), codeSample(0));
    shoot("tutorial_shell_en.png");

    for (int tab = 0; tab < codeSampleLabels().size(); ++tab) {
      click(findItem(*_app, "codeTab" + QString::number(tab)));
      QTRY_COMPARE(shown->property("text").toString(), codeSample(tab));
      QVERIFY2(!codeSample(tab).isEmpty(), qPrintable(codeSampleLabels()[tab]));
    }
    // The last tab is Go: "Copy" puts exactly its sample on the clipboard.
    QCOMPARE(codeSampleLabels().last(), QStringLiteral("Go"));
    QGuiApplication::clipboard()->clear();
    click(findItem(*_app, "codeCopy"));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), codeSample(9));
    QCOMPARE(shownToast(), QStringLiteral("Copy success!"));
    shoot("tutorial_go_en.png");

    switchLanguage(kChinese);
    QCOMPARE(shown->property("text").toString(), codeSample(9));
    shoot("tutorial_go_zh.png");
    click(findItem(*_app, "tutorialBack"));
    QTRY_VERIFY(!controller().showTutorialPage());
  }

  void editorShowsTheListWithoutTheUpstreamFields() {
    addTwoProxies();
    openConfigPage();
    const QString shown = tutorial().configText();
    QCOMPARE(parse(shown), editableList(proxies()));
    QVERIFY(!shown.contains("proxy_url"));
    // Five spaces per level.
    QVERIFY(shown.startsWith("{\n     \"proxies\": [\n          {\n               \"index\""));
    shoot("config_editor_en.png");
    switchLanguage(kChinese);
    shoot("config_editor_zh.png");

    clearProxies();
    click(findItem(*_app, "configSettingBack"));
    openConfigPage();
    QCOMPARE(parse(tutorial().configText()), parse("{\"proxies\": []}"));
  }

  void savingAnEditedNameChangesTheCoreAndItsFile() {
    addTwoProxies();
    const Json before = proxies();
    openConfigPage();

    // The name "alpha" retyped by the user.
    QQuickItem* area = editor();
    const int at = area->property("text").toString().indexOf("\"alpha\"") + 1;
    QVERIFY(at > 0);
    area->forceActiveFocus();
    QMetaObject::invokeMethod(area, "select", Q_ARG(int, at), Q_ARG(int, at + 5));
    for (const char typed : std::string_view("renamed")) {
      QTest::keyClick(qor::test::appWindow(), typed);
    }
    QTRY_VERIFY(tutorial().configText().contains("\"renamed\""));

    save();
    QCOMPARE(shownToast(), QStringLiteral("success!"));
    QTRY_VERIFY(!controller().showConfigSetting());
    Json expected = before;
    expected[0]["name"] = "renamed";
    QCOMPARE(text(proxies()),
             text(expected));  // the upstream fields as loaded, everything else as it was
    QVERIFY(proxyFileText().contains("\"renamed\""));
    const auto& table = qor::test::listViewModel().proxyList();
    QTRY_VERIFY(!table.empty() && table.front().name == QStringLiteral("renamed"));
  }

  void removingAnElementDeletesThatProxy() {
    addTwoProxies();
    const Json before = proxies();
    openConfigPage();
    Json edited = parse(tutorial().configText());
    edited["proxies"].erase(0);
    pasteIntoEditor(text(edited));
    save();
    QCOMPARE(shownToast(), QStringLiteral("success!"));
    QTRY_VERIFY(!controller().showConfigSetting());
    QCOMPARE(text(proxies()), text(Json::array({before[1]})));
  }

  void textsThatCannotBeSentSayWhy() {
    addTwoProxies();
    openConfigPage();
    Json unknownIndex = parse(tutorial().configText());
    unknownIndex["proxies"][1]["index"] = 999;
    refused(text(unknownIndex),
            QStringLiteral("No loaded proxy has the index 999: reload the configuration"));
    refused(QStringLiteral("{\n     \"proxies\": [\n          {,\n     ]\n}"),
            QStringLiteral("The configuration is not valid JSON: line 3, column 12"));
    // The toast over the page, while it shows.
    QCOMPARE(qor::test::saveScreenshot("config_editor_refused_en.png"), QString());
    refused(QStringLiteral("{\"proxies\": {}}"),
            QStringLiteral("The configuration must be an object whose \"proxies\" is a list of "
                           "objects"));

    switchLanguage(kChinese);
    refused(QStringLiteral("[]"), QString::fromUtf8("配置須為一個對象，其\"proxies\"為對象列表"));
  }

  void savingUsesTheUpstreamFieldsOfTheLastLoad() {
    addTwoProxies();
    openConfigPage();
    click(findItem(*_app, "configSettingBack"));

    // A script moves "beta" to another upstream address between the two loads.
    Json moved = api("/getProxyDetailList").value();
    moved["contact"]["proxies"][1]["proxy_url"] = "127.0.0.2:4950";
    moved["contact"]["proxies"][1]["proxy_server_region"] = "eu";
    QVERIFY(api("/manualChange", {{"config", QString::fromStdString(moved.dump())}}));
    openConfigPage();

    save();
    QCOMPARE(shownToast(), QStringLiteral("success!"));
    QTRY_VERIFY(!controller().showConfigSetting());
    const Json saved = proxies();
    QCOMPARE(saved[1].value("proxy_url", ""), "127.0.0.2:4950");
    QCOMPARE(saved[1].value("proxy_server_region", ""), "eu");
    QCOMPARE(saved[0].value("proxy_url", ""), _sim.upstream().toStdString());
  }

  // About 500 000 octets in the query of one request line.
  void aThousandProxiesSave() {
    Json list = Json::array();
    for (int index = 1; index <= 1000; ++index) {
      list.push_back({{"index", index},
                      {"name", "bulk-" + std::to_string(index)},
                      {"zone", "qor"},
                      {"country", "us"},
                      {"state", "texas"},
                      {"city", "austin"},
                      {"asn", ""},
                      {"proxy_url", _sim.upstream().toStdString()},
                      {"session_time", 10},
                      {"ip_type", 2},
                      {"port", 40000 + index},
                      {"multiply", 0}});
    }
    QVERIFY(
        api("/manualChange",
            {{"config", QString::fromStdString(Json{{"contact", {{"proxies", list}}}}.dump())}}));
    openConfigPage();
    Json edited = parse(tutorial().configText());
    QCOMPARE(edited["proxies"].size(), 1000u);
    edited["proxies"][999]["name"] = "last-renamed";
    pasteIntoEditor(text(edited));

    save();
    QCOMPARE(shownToast(), QStringLiteral("success!"));
    QTRY_VERIFY_WITH_TIMEOUT(!controller().showConfigSetting(), 10000);
    const Json saved = proxies();
    QCOMPARE(saved.size(), 1000u);
    QCOMPARE(saved[999].value("name", ""), "last-renamed");
    QCOMPARE(saved[0].value("name", ""), "bulk-1");
    QVERIFY(api("/manualChange", {{"config", R"({"contact":{"proxies":[]}})"}}));
  }

  // A GET of `url` as a browser opens a typed link (no secret): the answer's body.
  QByteArray opened(const QUrl& url) {
    std::unique_ptr<QNetworkReply> reply(_network.get(QNetworkRequest(url)));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000)) return {};
    return reply->readAll();
  }

  // What "Open Link" hands over for the API tab `tab`.
  QUrl openedLinkOfApiTab(int tab) {
    click(findItem(*_app, "apiTab" + QString::number(tab)));
    LinkCatcher catcher;
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    click(findItem(*_app, "apiOpen"));
    QDesktopServices::unsetUrlHandler("http");
    return catcher.opened.size() == 1 ? catcher.opened.front() : QUrl();
  }

  void apiReferenceGivesUrlsThatWork() {
    openConfigPage();
    click(findItem(*_app, "manualTab1"));
    QQuickItem* url = findItem(*_app, "apiUrlField");
    QTRY_VERIFY(url->isVisible());
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(apiPort());
    QCOMPARE(url->property("text").toString(), base + "/addProxy?config=");

    click(findItem(*_app, "apiTab2"));
    QCOMPARE(url->property("text").toString(), base + "/deleteProxy?index=[10, 11, 22]");
    QQuickItem* row = findItem(*_app, "paramRow0");
    QVERIFY(row);
    QStringList cells;
    for (const char* value : {"index", "List", "Configuration Item Number", "true"}) {
      if (qor::test::findItemWithText(row, value)) cells.append(value);
    }
    QCOMPARE(cells, QStringList({"index", "List", "Configuration Item Number", "true"}));
    QVERIFY(!findItem(*_app, "paramRow1"));
    shoot("api_reference_en.png");
    switchLanguage(kChinese);
    shoot("api_reference_zh.png");
    switchLanguage(kEnglish);

    // "Get All Config" has no parameters; "Copy" and "Open Link" take the field as it is.
    click(findItem(*_app, "apiTab1"));
    QVERIFY(!findItem(*_app, "paramRow0"));
    QGuiApplication::clipboard()->clear();
    click(findItem(*_app, "apiCopy"));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), base + "/getProxyList");
    LinkCatcher catcher;
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    click(findItem(*_app, "apiOpen"));
    QDesktopServices::unsetUrlHandler("http");
    QCOMPARE(catcher.opened, QList<QUrl>({QUrl(base + "/getProxyList")}));

    // Opened in a browser, the link reaches the core.
    addTwoProxies();
    const QString page = openInChromium(catcher.opened.front());
    QVERIFY2(page.contains("\"code\":1") && page.contains("alpha"), qPrintable(page.left(400)));
  }

  // With a proxy, the samples go through its first port; without, through the example port.
  void samplesUseTheFirstProxysPort() {
    clearProxies();
    refreshTable();
    QVERIFY(tutorial().codeText().contains("127.0.0.1:12023"));
    addTwoProxies();
    refreshTable();
    const int port = qor::test::listViewModel().proxyList().front().port;
    click(findItem(*_app, "tutorialIcon"));
    QTRY_VERIFY(findItem(*_app, "tutorialPage")->isVisible());
    for (int tab = 0; tab < codeSampleLabels().size(); ++tab) {
      click(findItem(*_app, "codeTab" + QString::number(tab)));
      const QString shown = findItem(*_app, "codeSampleText")->property("text").toString();
      QCOMPARE(shown, codeSample(tab, port));
      QVERIFY2(shown.contains(QString::number(port)) && !shown.contains("12023"),
               qPrintable(codeSampleLabels()[tab]));
    }
    shoot("tutorial_own_port_en.png");
    clearProxies();
    refreshTable();
    QTRY_COMPARE(tutorial().codeText(), codeSample(codeSampleLabels().size() - 1));
  }

  // With a proxy, each example works as "Open Link" hands it over, against the core: add, list,
  // switch IP, change (to what it was), extract and, last, delete.
  void apiExamplesWorkWhenOpened() {
    clearProxies();
    QVERIFY(addProxy("alpha", "qor", "us", 2, 2) >= 0);
    const Json before = proxies();
    const int alpha = before[0].value("index", -1);
    openConfigPage();
    click(findItem(*_app, "manualTab1"));
    QTRY_VERIFY(findItem(*_app, "apiUrlField")->isVisible());

    const QUrl add = openedLinkOfApiTab(0);
    QVERIFY2(add.isValid() && add.toString(QUrl::FullyEncoded).contains("config=%7B"),
             qPrintable(add.toString()));
    shoot("api_examples_en.png");
    QVERIFY(opened(add).contains("\"code\":1"));
    const Json added = proxies();
    QCOMPARE(added.size(), 2u);
    QCOMPARE(added[1].value("name", ""), "snd");
    QCOMPARE(added[1].value("proxy_url", ""), _sim.upstream().toStdString());

    QVERIFY(opened(openedLinkOfApiTab(1)).contains("alpha"));
    QVERIFY(opened(openedLinkOfApiTab(3)).contains("\"code\":1"));
    const QUrl change = openedLinkOfApiTab(4);
    QVERIFY(
        change.toString(QUrl::FullyEncoded).contains("%22index%22%3A" + QString::number(alpha)));
    QVERIFY(opened(change).contains("\"code\":1"));
    QCOMPARE(text(proxies()), text(added));  // the example changes nothing
    const QUrl extract = openedLinkOfApiTab(5);
    QCOMPARE(extract.query(), "index=" + QString::number(alpha));
    QCOMPARE(opened(extract).trimmed().split('\n').size(), 2);

    const QUrl remove = openedLinkOfApiTab(2);
    QCOMPARE(remove.toString(QUrl::FullyEncoded).section('?', 1),
             QStringLiteral("index=%5B") + QString::number(alpha) + "%5D");
    QVERIFY(opened(remove).contains("\"code\":1"));
    QCOMPARE(proxies().size(), 1u);
    QCOMPARE(proxies()[0].value("name", ""), "snd");

    switchLanguage(kChinese);
    click(findItem(*_app, "apiTab0"));
    shoot("api_examples_zh.png");
  }
};

QTEST_MAIN(TestHelpPages)
#include "tst_help_pages.moc"
