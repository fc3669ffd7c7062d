// The update check against provider-sim: no update, an optional one and a forced one, the
// notice's actions for each, and the check asked again after every time-out while the
// simulator is stopped (SIGSTOP), until it answers.
#include <QDesktopServices>
#include <QStandardPaths>
#include <QtTest>
#include <csignal>

#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "http/http_state.h"
#include "http/network_http_request.h"
#include "provider_sim_process.h"
#include "recording_http_request.h"
#include "storage/local_storage.h"
#include "view_model/update_view_model.h"

using namespace qor::app;
using qor::test::ProviderSimProcess;

namespace {

const QString kCheckUpdate = QStringLiteral("/api/check_update");
const QString kDownloadUrl = QStringLiteral("http://127.0.0.1:9/download");
const QString kNotes = QStringLiteral("<p>New <b>build</b></p>");
const QString kForcedNotice = QStringLiteral("Please update it before using");

}  // namespace

class TestUpdate : public QObject {
  Q_OBJECT

 public slots:
  // Stands in for the browser.
  void openUrl(const QUrl& url) { _opened.append(url.toString()); }

 private:
  std::unique_ptr<ProviderSimProcess> _sim;
  RecordingHttpRequest* _http = nullptr;
  QStringList _opened;

  bool startSim(const QStringList& options) {
    _sim = std::make_unique<ProviderSimProcess>();
    return _sim->start(options);
  }

  void bind(std::chrono::milliseconds timeout = NetworkHttpRequest::kDefaultTimeout) {
    const QString accountService = _sim->accountService();
    InitialBinding::dependencies({[this, accountService, timeout](LocalStorage& storage) {
      auto http = std::make_unique<RecordingHttpRequest>(
          std::make_unique<NetworkHttpRequest>(storage, accountService, timeout));
      _http = http.get();
      return http;
    }});
    InitialBinding::requestRepository();
  }

  static LoadingOverlay& overlay() { return InitialBinding::loadingOverlay(); }

 private slots:
  void initTestCase() {
    if (!ProviderSimProcess::isBuilt()) QSKIP("provider-sim is not built");
    QStandardPaths::setTestModeEnabled(true);
    QDesktopServices::setUrlHandler("http", this, "openUrl");
    QDesktopServices::setUrlHandler("https", this, "openUrl");
  }

  void cleanupTestCase() {
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
  }

  void init() {
    _opened.clear();
    QFile::remove(PreferencesFile::defaultPath());
  }

  void cleanup() {
    InitialBinding::release();
    _http = nullptr;
    _sim.reset();
  }

  void noUpdateHidesTheNotice() {
    QVERIFY(startSim({}));
    bind();
    UpdateViewModel update;
    update.setShowUpdate(true);
    update.initUpdateViewModel();
    QTRY_COMPARE(_http->ended.size(), 1);
    QCOMPARE(_http->countEnded(kCheckUpdate, 0), 1);
    QVERIFY(!update.showUpdate());
    // The App's build number is what the service compares.
    QCOMPARE(_http->sent[0].params, FormParams({{"version", update.buildNum()}}));
    QVERIFY(!update.buildNum().isEmpty());
    QVERIFY(!update.versionNum().isEmpty());
  }

  void notesAndActions_data() {
    QTest::addColumn<bool>("forced");
    QTest::newRow("optional") << false;
    QTest::newRow("forced") << true;
  }
  void notesAndActions() {
    QFETCH(bool, forced);
    QStringList options{"--update-version", "999", "--update-url", kDownloadUrl,
                        "--update-notes",   kNotes};
    if (forced) options << "--update-force";
    QVERIFY(startSim(options));
    bind();
    UpdateViewModel update;
    QSignalSpy shown(&update, &UpdateViewModel::showUpdateChanged);
    update.initUpdateViewModel();
    QTRY_VERIFY(update.showUpdate());
    QCOMPARE(update.desc(), kNotes);
    QCOMPARE(update.isForced(), forced);

    // "Update and restart" opens the download page and leaves the notice up.
    update.updateAndRestart();
    QCOMPARE(_opened, QStringList{kDownloadUrl});
    QVERIFY(update.showUpdate());
    QCOMPARE(overlay().toastVisible() && overlay().toastText() == kForcedNotice, forced);
    overlay().dismiss();

    // Closing (the close icon and "Remind me later" do the same) works only when not forced.
    update.remindLater();
    QCOMPARE(update.showUpdate(), forced);
    QCOMPARE(overlay().toastVisible() && overlay().toastText() == kForcedNotice, forced);
    QCOMPARE(overlay().toastKind(), LoadingOverlay::ToastKind::Info);
  }

  // The simulator is stopped: every check times out, shows the time-out toast and is asked
  // again at once; once the simulator runs again the offer arrives.
  void timeOutRepeatsUntilAnswered() {
    QVERIFY(startSim({"--update-version", "999"}));
    bind(std::chrono::milliseconds(300));
    const auto pid = static_cast<pid_t>(_sim->processId());
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    UpdateViewModel update;
    update.initUpdateViewModel();
    QTRY_VERIFY_WITH_TIMEOUT(_http->countEnded(kCheckUpdate, HttpState::kTimeoutCode) >= 3, 10000);
    QCOMPARE(overlay().toastText(), QStringLiteral("Connection timed out!"));
    QCOMPARE(overlay().toastKind(), LoadingOverlay::ToastKind::Error);
    // One request in flight at any time: each repeat follows its time-out.
    QCOMPARE(_http->sent.size(), _http->ended.size() + 1);
    QVERIFY(!update.showUpdate());

    QCOMPARE(::kill(pid, SIGCONT), 0);
    QTRY_VERIFY_WITH_TIMEOUT(update.showUpdate(), 10000);
    QCOMPARE(_http->countEnded(kCheckUpdate, 0), 1);
  }

  // A failure that is not a time-out ends the check.
  void otherFailureEndsTheCheck() {
    QVERIFY(startSim({"--update-version", "999"}));
    _sim->stop();  // nothing listens on its port any more: the connection is refused
    bind();
    UpdateViewModel update;
    update.initUpdateViewModel();
    QTRY_COMPARE(_http->ended.size(), 1);
    QVERIFY(_http->ended[0].failCode != HttpState::kTimeoutCode);
    QCOMPARE(_http->sent.size(), 1);
    QVERIFY(overlay().toastVisible());
    QVERIFY(!update.showUpdate());
  }
};

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
