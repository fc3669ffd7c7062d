#pragma once
// The proxies the core reports, the rows the user has ticked and the extract link, with every
// list-level operation against the core's control API. After the core is started the list is
// polled once a second until the core first answers.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

#include "http/callbacks.h"
#include "model/proxy_model.h"
#include "view_model/proxy_check_view_model.h"
#include "view_model/proxy_list_model.h"
#include "view_model/proxy_stats_view_model.h"
#include "view_model/request_log_view_model.h"

namespace qor::app {

class ProxyListViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  Q_PROPERTY(bool isSelectAll READ isSelectAll WRITE setIsSelectAll NOTIFY isSelectAllChanged)
  // The table's rows (proxyList), updated row by row.
  Q_PROPERTY(qor::app::ProxyListModel* rows READ rows CONSTANT)
  Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectedProxyListChanged)
  // How many proxies "Batch delete" would delete.
  Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedProxyListChanged)
  // The text of the extract dialog's read-only link field.
  Q_PROPERTY(QString extractLinkController READ extractLinkController WRITE setExtractLinkController
                 NOTIFY extractLinkControllerChanged)
  // The extract dialog is open; its close icon clears it.
  Q_PROPERTY(bool showExtractResult READ showExtractResult WRITE setShowExtractResult NOTIFY
                 showExtractResultChanged)
  Q_PROPERTY(int extractDialogWidth READ extractDialogWidth CONSTANT)
  Q_PROPERTY(int extractDialogHeight READ extractDialogHeight CONSTANT)
  Q_PROPERTY(int extractDialogHorizontalMargin READ extractDialogHorizontalMargin CONSTANT)
  Q_PROPERTY(int extractDialogVerticalMargin READ extractDialogVerticalMargin CONSTANT)
  Q_PROPERTY(int extractDialogControlHeight READ extractDialogControlHeight CONSTANT)
  // The extracted proxy's addresses in the chosen format (exportFormats' labels), for "Copy all".
  Q_PROPERTY(QStringList exportFormats READ exportFormats CONSTANT)
  Q_PROPERTY(int exportFormat READ exportFormat WRITE setExportFormat NOTIFY exportChanged)
  // The addresses the ports can be reached at: 127.0.0.1, and the machine's LAN address while
  // other devices may use the ports (lanHost, "" while they may not); exportHost picks one.
  Q_PROPERTY(QString lanHost READ lanHost WRITE setLanHost NOTIFY exportChanged)
  Q_PROPERTY(QStringList exportHosts READ exportHosts NOTIFY exportChanged)
  Q_PROPERTY(int exportHost READ exportHost WRITE setExportHost NOTIFY exportChanged)
  Q_PROPERTY(QString exportText READ exportText NOTIFY exportChanged)
  // The rows' live status and the traffic chart; the "Check" popup; the request log panel.
  Q_PROPERTY(qor::app::ProxyStatsViewModel* stats READ stats CONSTANT)
  Q_PROPERTY(qor::app::ProxyCheckViewModel* check READ check CONSTANT)
  Q_PROPERTY(qor::app::RequestLogViewModel* requestLog READ requestLog CONSTANT)

 public:
  static constexpr int kRetryPeriodMs = 1000;

  // A stats reading that lists other proxies than the table reads the list again.
  explicit ProxyListViewModel(QObject* parent = nullptr);

  bool isTimerStarted() const { return _isTimerStarted; }
  bool timerRunning() const { return _timer != nullptr; }
  bool isSelectAll() const { return _isSelectAll; }
  void setIsSelectAll(bool isSelectAll);
  const std::vector<ProxyModel>& proxyList() const { return _rows.rows(); }
  const std::vector<ProxyModel>& selectedProxyList() const { return _selectedProxyList; }
  ProxyListModel* rows() { return &_rows; }
  // The entry at a table position; null outside the table.
  const ProxyModel* proxyAt(int row) const;
  // The entry of the proxy with this core index; null when none is listed.
  const ProxyModel* proxyWithIndex(int index) const;
  bool hasSelection() const { return !_selectedProxyList.empty(); }
  int selectedCount() const { return static_cast<int>(_selectedProxyList.size()); }
  const QString& extractLinkController() const { return _extractLinkController; }
  void setExtractLinkController(const QString& text);
  bool showExtractResult() const { return _showExtractResult; }
  void setShowExtractResult(bool show);

  static int extractDialogWidth() { return 800; }
  static int extractDialogHeight() { return 380; }
  static int extractDialogHorizontalMargin() { return 20; }
  static int extractDialogVerticalMargin() { return 12; }
  static int extractDialogControlHeight() { return 32; }
  static QStringList exportFormats();
  int exportFormat() const { return _exportFormat; }
  void setExportFormat(int format);
  QString exportText() const;
  const QString& lanHost() const { return _lanHost; }
  void setLanHost(const QString& host);
  QStringList exportHosts() const;
  int exportHost() const { return _exportHost; }
  void setExportHost(int host);
  ProxyStatsViewModel* stats() { return &_stats; }
  ProxyCheckViewModel* check() { return &_check; }
  RequestLogViewModel* requestLog() { return &_requestLog; }

  // Asked before a user's action that needs the core (delete, copy, switch IP, extract); an
  // action goes ahead only when it says yes. Without one, every action goes ahead.
  using SignInGate = std::function<bool()>;
  void setSignInGate(SignInGate gate) { _signInGate = std::move(gate); }

  // Refreshes the list; a failure starts the retry timer unless it was started before.
  Q_INVOKABLE void getProxyDetailList(bool isLoading = false);
  // Deletes the proxies with these indexes, then refreshes and calls `success`.
  Q_INVOKABLE void deleteProxy(const QList<int>& indexes) { deleteProxy(indexes, {}); }
  void deleteProxy(const QList<int>& indexes, SuccessCallback success);
  // Deletes every ticked proxy; the selection is cleared only when that succeeds.
  Q_INVOKABLE void batchDeleteProxy();
  // Adds a proxy with the same settings; the core gives it its own index and ports.
  void copyCreateProxy(const ProxyModel& proxy);
  Q_INVOKABLE void copyCreateProxyAt(int row);
  // A new upstream session, so a new exit IP, for the proxy's ports; the toast names them.
  Q_INVOKABLE void changeSession(int index);
  // Puts the proxy's extract link into extractLinkController and its addresses into exportText,
  // and opens the extract dialog.
  Q_INVOKABLE void extract(int index);
  // Copies exportText, with the "Copy success!" toast.
  Q_INVOKABLE void copyExport() const;

  // Keeps the selection and isSelectAll in step with an entry whose tick just changed.
  void checkSelectAllState(const ProxyModel& entry);
  // The row's check box: flips its tick, stores it back, then checkSelectAllState.
  Q_INVOKABLE void toggleSelectedAt(int row);
  Q_INVOKABLE void addAllProxies();
  // Unticks every entry; deletes nothing.
  Q_INVOKABLE void deleteAllProxies();

  // Back to the start state (sign-out): the request log panel closes. The extract link stays.
  void resetVariables();

 signals:
  void isSelectAllChanged();
  void proxyListChanged();
  // The core's list has arrived (not a sign-out's clearing).
  void proxyListLoaded();
  void selectedProxyListChanged();
  void extractLinkControllerChanged();
  void showExtractResultChanged();
  void exportChanged();

 private:
  void onList(const Json& payload);
  void setProxyList(std::vector<ProxyModel> proxies);
  void setSelectedProxyList(std::vector<ProxyModel> proxies);
  void _startTimer();
  void _cancelTimer();
  void _changeProxyListModelState();
  void _showExtractResultDialog();
  bool signedIn() const { return !_signInGate || _signInGate(); }

  bool _isTimerStarted = false;
  std::unique_ptr<QTimer> _timer;
  bool _isSelectAll = false;
  ProxyListModel _rows;                        // proxyList
  std::vector<ProxyModel> _selectedProxyList;  // in the order they were ticked
  QString _extractLinkController;
  bool _showExtractResult = false;
  int _exportFormat = 0;
  QString _lanHost;
  int _exportHost = 0;   // in exportHosts
  int _exportPort = 0;   // the extracted proxy's first port
  int _exportCount = 0;  // and how many it has
  ProxyStatsViewModel _stats{_rows};
  ProxyCheckViewModel _check;
  RequestLogViewModel _requestLog;
  SignInGate _signInGate;
};

}  // namespace qor::app
