// Translation lookups in both languages, the fallback rules, the table itself, and a language
// switch that retranslates texts that are already on screen.

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include "common/toast_text.h"
#include "language/chinese_table.h"
#include "language/translator.h"

using namespace qor::app;

namespace {

// The label is a binding on qsTr(), so it changes only when the engine is told to evaluate its
// translations again. That makes it a probe for whether an engine is connected to the translator.
const QByteArray kLabelQml = "import QtQuick\nItem { property string label: qsTr(\"Copy\") }\n";

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

 private slots:
  // The translator is one instance shared by all tests, so a locale left set would leak into the
  // next one. This runs after each data row too.
  void cleanup() { Translator::instance().setLocale(std::nullopt); }

  void lookup_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("languageCode");  // "-": no locale set
    QTest::addColumn<QString>("countryCode");
    QTest::addColumn<QString>("expected");
    // An empty country code still finds the Chinese text, and so does "tw" in the rows below.
    QTest::newRow("zh: language switch label") << "English"
                                               << "zh"
                                               << ""
                                               << "中文";
    QTest::newRow("zh-tw: random") << "Random"
                                   << "zh"
                                   << "tw"
                                   << "隨機";
    // This spelling and the capitalised one below each find a translation, yet the lookup does not
    // fold case: "edit configuration" two rows down comes back as it was.
    QTest::newRow("zh: lower-case delete") << "delete"
                                           << "zh"
                                           << "tw"
                                           << "刪除";
    QTest::newRow("zh: capitalised Delete") << "Delete"
                                            << "zh"
                                            << "tw"
                                            << "刪除";
    QTest::newRow("zh: case matters") << "edit configuration"
                                      << "zh"
                                      << "tw"
                                      << "edit configuration";
    QTest::newRow("zh: two manual keys, a") << "Manual configuration"
                                            << "zh"
                                            << ""
                                            << "手動配置";
    QTest::newRow("zh: two manual keys, b") << "Manual Configuration"
                                            << "zh"
                                            << ""
                                            << "手動配置";
    QTest::newRow("zh: latin letters kept") << "ISP Proxies"
                                            << "zh"
                                            << ""
                                            << "ISP代理";
    QTest::newRow("zh: region stays english") << "NA"
                                              << "zh"
                                              << "tw"
                                              << "NA";
    QTest::newRow("zh: transport message") << "Connection timed out!"
                                           << "zh"
                                           << "tw"
                                           << "連接超時！";
    QTest::newRow("zh: LAN access switch") << "Allow devices on my network"
                                           << "zh"
                                           << "tw"
                                           << "允許我網絡中的設備";
    QTest::newRow("en: key as written") << "English"
                                        << "en"
                                        << ""
                                        << "English";
    QTest::newRow("en: true unchanged") << "true"
                                        << "en"
                                        << ""
                                        << "true";
    // A language without a table gives back the key itself, so a text is never blank.
    QTest::newRow("unknown language falls back to the key") << "Copy"
                                                            << "fr"
                                                            << "FR"
                                                            << "Copy";
    QTest::newRow("no locale") << "Copy"
                               << "-"
                               << ""
                               << "Copy";
  }

  void lookup() {
    QFETCH(QString, key);
    QFETCH(QString, languageCode);
    QFETCH(QString, countryCode);
    QFETCH(QString, expected);
    std::optional<AppLocale> locale;
    // For "-" the optional stays empty, which tests "no locale" separately from "a locale without
    // a table", such as "fr".
    if (languageCode != "-") locale = AppLocale{languageCode, countryCode};
    // The same text must come out three ways: from the static lookup with an explicit locale, from
    // the shared instance after setLocale(), and through Qt's own translate(), which is the way
    // qsTr() texts take. The made-up context name shows that the context plays no part.
    QCOMPARE(Translator::lookup(key, locale), expected);
    Translator::instance().setLocale(locale);
    QCOMPARE(Translator::instance().translate(key), expected);
    QCOMPARE(QCoreApplication::translate("AnyContext", key.toUtf8().constData()), expected);
  }

  // A toast shows the core's and the services' English texts in the user's language; a text
  // that ends in a value is matched by its pattern, the longest one first.
  void toastTexts_data() {
    QTest::addColumn<QString>("languageCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("core refusal") << "zh"
                                  << "config is invalid"
                                  << "配置無效";
    QTest::newRow("core refusal, index") << "zh"
                                         << "index not exist"
                                         << "索引不存在";
    // The fixed part is translated and the value kept: "unknown area: " turns into Chinese and
    // ZZZZ follows unchanged.
    QTest::newRow("with a value") << "zh"
                                  << "unknown area: ZZZZ"
                                  << "未知地區：ZZZZ";
    QTest::newRow("value with a colon") << "zh"
                                        << "the check URL is not an http or https URL: ftp://x"
                                        << "檢測地址不是 http 或 https 地址：ftp://x";
    // With nothing after the pattern there is no value to carry over, and the text is shown
    // unchanged.
    QTest::newRow("the pattern alone is no match") << "zh"
                                                   << "unknown area: "
                                                   << "unknown area: ";
    QTest::newRow("App text") << "zh"
                              << "Copy success!"
                              << "複製成功!";
    // Translating twice does no harm: the Chinese text is not a key, so it passes through.
    QTest::newRow("already translated") << "zh"
                                        << "複製成功!"
                                        << "複製成功!";
    QTest::newRow("unknown text") << "zh"
                                  << "upstream said no"
                                  << "upstream said no";
    QTest::newRow("English keeps it") << "en"
                                      << "unknown area: ZZZZ"
                                      << "unknown area: ZZZZ";
  }
  void toastTexts() {
    QFETCH(QString, languageCode);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    Translator::instance().selectLocale(languageCode, "");
    QCOMPARE(shownToastText(text), shown);
  }

  void onlyAChineseTableOfDistinctKeys() {
    const auto& tables = Translator::keys();
    QCOMPARE(tables.keys(), QStringList{QStringLiteral("zh")});
    // Equal sizes prove that the keys are distinct: two rows with the same key would collapse into
    // one map entry and leave the map one short.
    QCOMPARE(tables[QStringLiteral("zh")].size(), int(kChineseTable.size()));
    QCOMPARE(kChineseTable.front().key, "Copy success!");
  }

  void switchNotifiesOnlyOnChange() {
    // Relies on cleanup() having cleared the locale: the first call below is then a real change
    // and the second, with the same codes, is not, which makes one signal.
    QSignalSpy changed(&Translator::instance(), &Translator::localeChanged);
    Translator::instance().selectLocale("zh", "tw");
    Translator::instance().selectLocale("zh", "tw");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(Translator::instance().languageCode(), QStringLiteral("zh"));
    QCOMPARE(Translator::instance().countryCode(), QStringLiteral("tw"));
  }

  void applicationEngineRetranslatesVisibleTexts() {
    QQmlApplicationEngine engine;
    // Has to come before the switch, as it is what links this engine to later locale changes.
    Translator::instance().attachEngine(engine);
    engine.loadData(kLabelQml);
    QCOMPARE(engine.rootObjects().size(), 1);
    QObject* root = engine.rootObjects().first();
    QCOMPARE(root->property("label").toString(), QStringLiteral("Copy"));
    Translator::instance().selectLocale("zh", "tw");
    // Waits because the binding may be evaluated again only once the event loop runs. The root
    // object is the one loaded at the start, so the text changes in place without a reload.
    QTRY_COMPARE(root->property("label").toString(), QStringLiteral("複製"));
    // Switching back shows the key again, so the first switch did not overwrite the source text.
    Translator::instance().selectLocale("en", "");
    QTRY_COMPARE(root->property("label").toString(), QStringLiteral("Copy"));
  }

  void engineOfTheSingletonRetranslates() {
    QQmlEngine engine;
    // Nothing here calls attachEngine(), yet the label below follows the switch, so create()
    // itself must connect the engine it is given. It also returns the shared instance instead of a
    // new object.
    QCOMPARE(Translator::create(&engine, &engine), &Translator::instance());
    QQmlComponent component(&engine);
    component.setData(kLabelQml, QUrl());
    // Declared after the engine and the component, so the created object is destroyed before both.
    std::unique_ptr<QObject> root(component.create());
    // A null root means the QML did not load; errorString() then puts the reason in the test log.
    QVERIFY2(root, qPrintable(component.errorString()));
    Translator::instance().selectLocale("zh", "");
    QTRY_COMPARE(root->property("label").toString(), QStringLiteral("複製"));
  }
};

QTEST_MAIN(LanguageTest)
#include "tst_language.moc"
