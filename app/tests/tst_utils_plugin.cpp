// The App's calls on the method channel "s5_proxy_plugin": what "start" and "close" carry, and
// a missing host reported to the caller.

#include <QtTest>

#include "common/method_channel.h"
#include "plugin/s5_proxy_plugin.h"

using namespace qor::app;

// Puts a handler in the place of the native host and looks at what the plugin's static calls
// deliver to it. Handlers are registered under the channel's name, so the one set through a
// temporary MethodChannel also receives the calls the plugin makes.
class PluginTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs after each test. The handler refers to local variables of its test and must not outlive
  // them, and the test without a host needs the channel empty.
  void cleanup() { qor::MethodChannel(S5ProxyPlugin::kChannelName).setMethodCallHandler({}); }

  void startAndCloseReachTheHost() {
    QStringList methods;
    QVariantList arguments;
    qor::MethodChannel(QStringLiteral("s5_proxy_plugin"))
        .setMethodCallHandler([&](const QString& method, const QVariant& argument,
                                  const qor::MethodChannel::Reply& reply) {
          methods.append(method);
          arguments.append(argument);
          if (method == QStringLiteral("start")) reply(QString());  // "close" is never answered
        });

    QVERIFY(S5ProxyPlugin::startProxy(QStringLiteral("pä&ss"), 9123, QStringLiteral("用戶1")));
    // Succeeds although the handler never replies to "close", so the call does not depend on an
    // answer.
    QVERIFY(S5ProxyPlugin::closeProxy());

    QCOMPARE(methods, (QStringList{"start", "close"}));
    const QVariantMap expected{{"username", QStringLiteral("用戶1")},
                               {"password", QStringLiteral("pä&ss")},
                               {"port", QStringLiteral("9123")}};
    QCOMPARE(arguments[0].toMap(), expected);
    for (const QVariant& value : arguments[0].toMap()) {
      QCOMPARE(value.typeId(), QMetaType::QString);  // three texts, the port in decimal
    }
    // "close" carries no argument, which arrives as an invalid QVariant.
    QVERIFY(!arguments[1].isValid());
  }

  void withoutHostTheCallFails() {
    // Must be announced before the call; the test also fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no host on channel"));
    QVERIFY(!S5ProxyPlugin::startProxy("p", 9000, "u"));
  }
};

QTEST_GUILESS_MAIN(PluginTest)
#include "tst_utils_plugin.moc"
