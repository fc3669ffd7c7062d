// The tutorial's code samples as the App embeds them: every tab has its program, and each one
// whose interpreter scripts/setup.sh installs is run against a stand-in proxy at 127.0.0.1:12023,
// where it must ask for a tunnel to the IP-echo service. The stand-in answers 502 and never
// forwards; the samples run in a network namespace of the test's own, so one that went around
// the proxy would find no network at all.

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include "utils/code_samples.h"

using namespace qor::app;

namespace {

const QString kEchoUrl = QStringLiteral("https://ipinfo.io/json");
// Python's http.client still asks with HTTP/1.0; the others with HTTP/1.1.
const QRegularExpression kTunnelRequest(QStringLiteral(R"(^CONNECT ipinfo\.io:443 HTTP/1\.[01]$)"));

// Records the request line of each connection, then refuses the tunnel and hangs up.
class StandInProxy : public QObject {
 public:
  StandInProxy() {
    connect(&_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = _server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  bool listen() { return _server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 12023); }
  QStringList takeRequestLines() { return std::exchange(_requestLines, {}); }

 private:
  void onData(QTcpSocket* socket) {
    QByteArray& head = _heads[socket];
    head += socket->readAll();
    if (!head.contains("\r\n\r\n")) return;
    _requestLines.append(QString::fromLatin1(head.left(head.indexOf("\r\n"))));
    _heads.remove(socket);
    socket->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
  }

  QTcpServer _server;
  QHash<QTcpSocket*, QByteArray> _heads;
  QStringList _requestLines;
};

// Moves this thread, and so every program it starts, into a new network namespace with only
// loopback, and brings loopback up. Needs root; returns why not otherwise.
QString enterOwnNetwork() {
  if (::unshare(CLONE_NEWNET) != 0) {
    return QStringLiteral("cannot make a network namespace (needs root): %1")
        .arg(QString::fromLocal8Bit(std::strerror(errno)));
  }
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  request.ifr_flags = IFF_UP;
  const bool up = fd >= 0 && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  if (fd >= 0) ::close(fd);
  return up ? QString() : QStringLiteral("cannot bring loopback up in the new namespace");
}

}  // namespace

class CodeSamplesTest : public QObject {
  Q_OBJECT

 private:
  StandInProxy _proxy;
  QString _noNetworkOfOurOwn;  // why the samples cannot run, when they cannot

 private slots:
  void initTestCase() {
    _noNetworkOfOurOwn = enterOwnNetwork();
    if (_noNetworkOfOurOwn.isEmpty()) QVERIFY(_proxy.listen());
  }

  void everyTabHasItsSample_data() {
    QTest::addColumn<int>("index");
    const QStringList labels = codeSampleLabels();
    for (int i = 0; i < labels.size(); ++i) QTest::newRow(qPrintable(labels[i])) << i;
  }

  // The samples that are not run here are at least checked for the address they use.
  void everyTabHasItsSample() {
    QFETCH(int, index);
    const QString sample = codeSample(index);
    QVERIFY2(sample.contains(kEchoUrl), qPrintable(sample));
    QVERIFY2(sample.contains(QStringLiteral("127.0.0.1")), qPrintable(sample));
    QVERIFY2(sample.contains(QStringLiteral("12023")), qPrintable(sample));
  }

  void noSampleOutsideTheTabs() {
    QCOMPARE(codeSample(-1), QString());
    QCOMPARE(codeSample(codeSampleLabels().size()), QString());
  }

  // Each interpreter reads its sample from standard input, exactly as the App embeds it.
  void sampleAsksTheProxyForATunnel_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("Shell") << "sh" << QStringList{"-s"};
    QTest::newRow("Node.js") << "node" << QStringList{"-"};
    QTest::newRow("PHP") << "php" << QStringList{};
    QTest::newRow("Python") << "python3" << QStringList{"-"};
    QTest::newRow("Ruby") << "ruby" << QStringList{"-"};
    QTest::newRow("Perl") << "perl" << QStringList{"-"};
  }

  void sampleAsksTheProxyForATunnel() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    if (!_noNetworkOfOurOwn.isEmpty()) QSKIP(qPrintable(_noNetworkOfOurOwn));
    const int index = codeSampleLabels().indexOf(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(index >= 0);

    QProcess sample;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A no-proxy list would send some clients around the proxy they were given.
    environment.remove(QStringLiteral("no_proxy"));
    environment.remove(QStringLiteral("NO_PROXY"));
    environment.insert(QStringLiteral("NODE_PATH"), QStringLiteral(QOR_NODE_MODULES));
    sample.setProcessEnvironment(environment);
    sample.setProcessChannelMode(QProcess::MergedChannels);
    sample.start(program, arguments);
    QVERIFY2(sample.waitForStarted(), qPrintable(program + " is missing: run scripts/setup.sh"));
    sample.write(codeSample(index).toUtf8());
    sample.closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(sample.state() == QProcess::NotRunning, 60000);

    const QString output = QString::fromLocal8Bit(sample.readAll());
    const QStringList requestLines = _proxy.takeRequestLines();
    QVERIFY2(!requestLines.isEmpty(), qPrintable(output));
    for (const QString& line : requestLines) {
      QVERIFY2(kTunnelRequest.match(line).hasMatch(), qPrintable(line));
    }
  }
};

QTEST_GUILESS_MAIN(CodeSamplesTest)
#include "tst_code_samples.moc"
