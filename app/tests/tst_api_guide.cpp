// The API reference's examples: the generic texts while the user has no proxy; with one, URLs
// that work as they stand (its index, the account's upstream, every query value URL-encoded) and
// example JSON that wraps between tokens yet parses as it is shown. The tutorial view model
// follows the user's first proxy for the samples' port and the examples.

#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include "utils/code_samples.h"
#include "view_model/api_guide.h"
#include "view_model/tutorial_view_model.h"

using namespace qor::app;

namespace {

const QString kBase = QStringLiteral("http://127.0.0.1:9123");

ProxyModel stickyProxy() {
  ProxyModel proxy;
  proxy.index = 7;
  proxy.name = QStringLiteral("lab [7]");
  proxy.zone = QStringLiteral("qor");
  proxy.country = QStringLiteral("US");
  proxy.proxy_url = QStringLiteral("127.0.0.1:4950");
  proxy.proxy_server_region = QStringLiteral("127.0.0.1:4950");
  proxy.session_time = 30;
  proxy.ip_type = 2;
  proxy.port = 21000;
  proxy.multiply = 5;
  proxy.isSelected = true;
  return proxy;
}

// The value of `key` in the URL's query, decoded.
QString queryValue(const QString& url, const QString& key) {
  return QUrlQuery(QUrl(url, QUrl::StrictMode)).queryItemValue(key, QUrl::FullyDecoded);
}

Json parsed(const QString& text) { return Json::parse(text.toStdString(), nullptr, false); }

}  // namespace

class ApiGuideTest : public QObject {
  Q_OBJECT

 private slots:
  void withoutAProxyTheTextsAreTheGenericOnes() {
    const ApiGuide guide = buildApiGuide(kBase);
    const QStringList urls = {kBase + "/addProxy?config=",
                              kBase + "/getProxyList",
                              kBase + "/deleteProxy?index=[10, 11, 22]",
                              kBase + "/changeSession?index=10",
                              kBase + "/changeProxy?config=",
                              kBase + "/extract?index=10"};
    for (int tab = 0; tab < kApiGuideTabs; ++tab) QCOMPARE(guide[tab].url, urls[tab]);
    QCOMPARE(guide[0].params.front().explanation,
             QStringLiteral("  {\"name\": \"snd\", \"zone\": \"qor\", \"country\": \"us\", "
                            "\"state\": \"\", \"city\": \"\", \"asn\": \"\", \"session\": 0, "
                            "\"session_time\": 5, \"ip_type\": 1, \"multiply\": 1}"));
    QCOMPARE(guide[2].params.front().explanation, QStringLiteral("Configuration Item Number"));
  }

  void withAProxyEveryUrlIsReadyToOpen() {
    const ApiExampleTarget target{stickyProxy(), QStringLiteral("127.0.0.1:5000")};
    const ApiGuide guide = buildApiGuide(kBase, target);
    for (const ApiGuideEntry& entry : guide) {
      // A browser takes it as it stands: nothing a strict parser refuses, no raw space or bracket.
      QVERIFY2(QUrl(entry.url, QUrl::StrictMode).isValid(), qPrintable(entry.url));
      QVERIFY2(!entry.url.contains(' ') && !entry.url.contains('[') && !entry.url.contains('"'),
               qPrintable(entry.url));
      QVERIFY(entry.url.startsWith(kBase + "/"));
    }
    const Json added = parsed(queryValue(guide[0].url, "config"));
    QCOMPARE(added.value("proxy_url", ""), "127.0.0.1:5000");
    QCOMPARE(added.value("name", ""), "snd");
    QCOMPARE(queryValue(guide[2].url, "index"), QStringLiteral("[7]"));
    QCOMPARE(queryValue(guide[3].url, "index"), QStringLiteral("7"));
    // The change example is the proxy as it is, on its own upstream, without the list's tick.
    const Json changed = parsed(queryValue(guide[4].url, "config"));
    QCOMPARE(changed.value("index", 0), 7);
    QCOMPARE(changed.value("name", ""), "lab [7]");
    QCOMPARE(changed.value("multiply", 0), 5);
    QCOMPARE(changed.value("country", ""), "us");
    QCOMPARE(changed.value("proxy_url", ""), "127.0.0.1:4950");
    QVERIFY(!changed.contains("isSelected"));
    QCOMPARE(queryValue(guide[5].url, "index"), QStringLiteral("7"));

    // The rows show the JSON the URLs send, spaced between tokens.
    for (int tab : {0, 4}) {
      const QString shown = guide[tab].params.front().explanation;
      QVERIFY2(shown.contains("\", \"") && shown.contains("\": "), qPrintable(shown));
      QCOMPARE(parsed(shown), parsed(queryValue(guide[tab].url, "config")));
    }
  }

  // A proxy without an upstream of its own gets the account's in the change example.
  void changeExampleFallsBackToTheAccountsUpstream() {
    ProxyModel proxy = stickyProxy();
    proxy.proxy_url.reset();
    const ApiGuide guide = buildApiGuide(kBase, ApiExampleTarget{proxy, "127.0.0.1:5000"});
    QCOMPARE(parsed(queryValue(guide[4].url, "config")).value("proxy_url", ""), "127.0.0.1:5000");
  }

  void tutorialFollowsTheFirstProxy() {
    TutorialViewModel tutorial;
    tutorial.initParamGuideModels(kBase);
    tutorial.selectCodeType(9);
    tutorial.selectApiType(2);
    QCOMPARE(tutorial.codeText(), codeSample(9));
    QVERIFY(tutorial.codeText().contains("12023"));

    QSignalSpy urlChanges(&tutorial, &TutorialViewModel::apiUrlControllerChanged);
    ProxyModel second = stickyProxy();
    second.index = 9;
    second.port = 30000;
    tutorial.followProxies({stickyProxy(), second}, QStringLiteral("127.0.0.1:5000"));
    QCOMPARE(tutorial.codeText(), codeSample(9, 21000));
    QVERIFY(tutorial.codeText().contains("127.0.0.1:21000"));
    QCOMPARE(tutorial.apiTypeIndex(), 2);  // the tab shown stays
    QCOMPARE(queryValue(tutorial.apiUrlController(), "index"), QStringLiteral("[7]"));
    QCOMPARE(urlChanges.size(), 1);

    // The same list again (a tick, a refresh) leaves a URL the user is editing alone.
    tutorial.setApiUrlController(tutorial.apiUrl() + "&edited");
    ProxyModel ticked = stickyProxy();
    ticked.isSelected = false;
    tutorial.followProxies({ticked, second}, QStringLiteral("127.0.0.1:5000"));
    QVERIFY(tutorial.apiUrlController().endsWith("&edited"));

    tutorial.followProxies({}, QStringLiteral("127.0.0.1:5000"));
    QCOMPARE(tutorial.codeText(), codeSample(9));
    QCOMPARE(tutorial.apiUrlController(), kBase + "/deleteProxy?index=[10, 11, 22]");
  }

  void everySampleTakesThePort() {
    for (int tab = 0; tab < codeSampleLabels().size(); ++tab) {
      const QString sample = codeSample(tab, 24680);
      QVERIFY2(sample.contains("24680") && !sample.contains("12023"),
               qPrintable(codeSampleLabels()[tab]));
      QCOMPARE(QString(sample).replace("24680", "12023"), codeSample(tab));
    }
  }
};

QTEST_MAIN(ApiGuideTest)
#include "tst_api_guide.moc"
