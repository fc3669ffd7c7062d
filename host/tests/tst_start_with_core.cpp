// The App's start with everything real: provider-sim as the account service and web API, the
// channel's host plug-in, and the proxy core linked into this process. A stored sign-in record
// leads to an automatic sign-in, "start" over the channel, the core answering on apiPort with
// its config in the data directory, and the list refreshed from it; "close" ends the core.

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "common/macro.h"
#include "data_directory.h"
#include "http/network_http_request.h"
#include "http/request_repository.h"
#include "loopback_port.h"
#include "linked_core_setup.h"
#include "provider_sim_process.h"
#include "s5_proxy_plugin.h"
#include "storage/local_storage.h"
#include "view_model/login_view_model.h"
#include "view_model/proxy_list_view_model.h"

using namespace qor::app;

class TestStartWithCore : public QObject {
  Q_OBJECT

  qor::test::ProviderSimProcess _sim;
  QTemporaryDir _dataDir;
  QString _username;

 private slots:
  void initTestCase() {
    // The simulator, the record a previous run stored for its demo account, and the core.
    qor::test::DemoAccount account;
    const QString failure = qor::test::setUpLinkedCore(_sim, _dataDir, account);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    _username = account.username;
  }

  void cleanupTestCase() { InitialBinding::release(); }

  void storedRecordStartsTheCoreAndCloseEndsIt() {
    InitialBinding::dependencies(
        {{}, [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); }});
    HomePageController& controller = InitialBinding::homePageController();
    const int port = apiPort();
    QVERIFY(!qor::test::portAnswers(port));

    // Signed in with the stored record, the core serves its control API on apiPort.
    QTRY_VERIFY_WITH_TIMEOUT(controller.loginViewModel()->isLogin(), 10000);
    QCOMPARE(controller.loginViewModel()->username(), _username);
    QTRY_VERIFY_WITH_TIMEOUT(qor::test::portAnswers(port), 10000);
    QVERIFY(QFile::exists(_dataDir.filePath("config/" + _username + "/proxy.json")));

    // The App and the core keep one secret in the data directory, for the owner alone; the App
    // got it there, not over the method channel.
    QFile secretFile(_dataDir.filePath(QStringLiteral("api_secret")));
    QVERIFY(secretFile.open(QIODevice::ReadOnly));
    const QString secret = InitialBinding::requestRepository().apiSecret();
    QCOMPARE(secret.size(), 64);
    QCOMPARE(QString::fromLatin1(secretFile.readAll()).trimmed(), secret);
    QCOMPARE(secretFile.permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFileDevice::Permissions());

    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/getProxyDetailList").arg(port)))));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    QCOMPARE(answer.value("code").toInt(), 1);

    // The App's own first refresh reached the core: no retry timer is left running.
    QTRY_VERIFY_WITH_TIMEOUT(!controller.proxyListViewModel()->timerRunning(), 5000);
    QVERIFY(controller.proxyListViewModel()->proxyList().empty());

    // "close" stops the core: its control API goes away.
    QVERIFY(qor::MethodChannel(QStringLiteral("s5_proxy_plugin"))
                .invokeMethod(QStringLiteral("close"), QVariant()));
    QTRY_VERIFY_WITH_TIMEOUT(!qor::test::portAnswers(port), 10000);
  }
};

QTEST_MAIN(TestStartWithCore)
#include "tst_start_with_core.moc"
