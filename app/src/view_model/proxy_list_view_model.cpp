#include "view_model/proxy_list_view_model.h"

#include <QPointer>
#include <algorithm>

#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "http/request_repository.h"
#include "language/translator.h"
#include "utils/clipboard.h"
#include "view_model/export_formats.h"

namespace qor::app {
namespace {

// The record without what the core assigns to a new proxy (index, ports) and the list's tick.
Json duplicateConfig(const ProxyModel& proxy) {
  // The erased keys must be gone before the request: with them the record would still name the
  // existing proxy's index and port.
  Json config = proxy.toJson();
  config.erase("isSelected");
  config.erase("index");
  config.erase("port");
  return config;
}

// Compares the index alone, since the tick and other fields may differ between a row and its copy
// in the selection.
bool sameProxy(const ProxyModel& a, const ProxyModel& b) { return a.index == b.index; }

// What "Switch IP" did, in the current language.
QString newExitIpText(const QString& ports, int portCount) {
  const QString pattern = portCount == 1 ? QStringLiteral("New exit IP for port %1")
                                         : QStringLiteral("New exit IP for ports %1");
  return Translator::instance().translate(pattern).arg(ports);
}

}  // namespace

void ProxyListViewModel::setIsSelectAll(bool isSelectAll) {
  if (_isSelectAll == isSelectAll) return;
  _isSelectAll = isSelectAll;
  emit isSelectAllChanged();
}

void ProxyListViewModel::setExtractLinkController(const QString& text) {
  if (_extractLinkController == text) return;
  _extractLinkController = text;
  emit extractLinkControllerChanged();
}

void ProxyListViewModel::setShowExtractResult(bool show) {
  if (_showExtractResult == show) return;
  _showExtractResult = show;
  emit showExtractResultChanged();
}

ProxyListViewModel::ProxyListViewModel(QObject* parent) : QObject(parent) {
  connect(&_stats, &ProxyStatsViewModel::listDiffers, this, [this] { getProxyDetailList(false); });
}

// Completions hold a guarded pointer: an answer may arrive after the view model has gone.
void ProxyListViewModel::getProxyDetailList(bool isLoading) {
  QPointer<ProxyListViewModel> self(this);
  InitialBinding::requestRepository().getProxyDetailListRequest(
      [self](int, const QString&) {
        // _isTimerStarted stays true after the timer is cancelled, so retries begin once only;
        // failures after the first answer do not start them again until resetVariables clears the
        // flag.
        if (self && !self->_isTimerStarted) self->_startTimer();
      },
      isLoading,
      [self](const Json& payload) {
        if (self) self->onList(payload);
      });
}

// Ticks carry over to the new entries of the same proxies, and proxies that are gone leave the
// selection: batch delete then deletes exactly the rows shown ticked.
void ProxyListViewModel::onList(const Json& payload) {
  _cancelTimer();
  _requestLog.coreAnswered();
  std::vector<ProxyModel> proxies = ProxyModel::listFromPayload(payload);
  std::vector<ProxyModel> selected;
  for (const ProxyModel& ticked : _selectedProxyList) {
    const auto found = std::find_if(proxies.begin(), proxies.end(),
                                    [&](const ProxyModel& p) { return sameProxy(p, ticked); });
    if (found == proxies.end() || found->isSelected) continue;
    found->isSelected = true;
    selected.push_back(*found);
  }
  setProxyList(std::move(proxies));
  if (selected != _selectedProxyList) setSelectedProxyList(std::move(selected));
  setIsSelectAll(!_selectedProxyList.empty() && _selectedProxyList.size() >= proxyList().size());
  emit proxyListLoaded();
}

void ProxyListViewModel::deleteProxy(const QList<int>& indexes, SuccessCallback success) {
  if (!signedIn()) return;
  QPointer<ProxyListViewModel> self(this);
  InitialBinding::requestRepository().deleteProxyRequest(
      ignoreFailure, indexes, [self, success = std::move(success)](const Json& payload) {
        if (!self) return;
        self->getProxyDetailList(true);
        if (success) success(payload);
      });
}

void ProxyListViewModel::batchDeleteProxy() {
  if (!signedIn()) return;
  QList<int> indexes;
  for (const ProxyModel& proxy : _selectedProxyList) indexes.append(proxy.index);
  QPointer<ProxyListViewModel> self(this);
  deleteProxy(indexes, [self](const Json&) {
    if (!self) return;
    self->setSelectedProxyList({});
    self->setIsSelectAll(false);
  });
}

void ProxyListViewModel::copyCreateProxy(const ProxyModel& proxy) {
  QPointer<ProxyListViewModel> self(this);
  // The JSON is built before the request is made, so `proxy` may refer to a row that a later
  // refresh replaces.
  InitialBinding::requestRepository().addProxyRequest(ignoreFailure, false, duplicateConfig(proxy),
                                                      [self](const Json&) {
                                                        if (self) self->getProxyDetailList(true);
                                                      });
}

void ProxyListViewModel::copyCreateProxyAt(int row) {
  if (!signedIn()) return;
  if (const ProxyModel* proxy = proxyAt(row)) copyCreateProxy(*proxy);
}

const ProxyModel* ProxyListViewModel::proxyWithIndex(int index) const {
  const auto found = std::find_if(proxyList().begin(), proxyList().end(),
                                  [index](const ProxyModel& p) { return p.index == index; });
  return found == proxyList().end() ? nullptr : &*found;
}

void ProxyListViewModel::changeSession(int index) {
  if (!signedIn()) return;
  const ProxyModel* proxy = proxyWithIndex(index);
  const QString done = !proxy ? QStringLiteral("success")
                              : newExitIpText(ProxyListModel::portText(*proxy), proxy->multiply);
  InitialBinding::requestRepository().changeSessionRequest(
      ignoreFailure, index,
      [done](const Json&) { InitialBinding::loadingOverlay().showSuccess(done); });
}

void ProxyListViewModel::extract(int index) {
  if (!signedIn()) return;
  setExtractLinkController(InitialBinding::requestRepository().extractLink(index));
  const ProxyModel* proxy = proxyWithIndex(index);
  _exportPort = proxy ? proxy->port : 0;
  _exportCount = proxy ? proxy->multiply : 0;
  emit exportChanged();
  _showExtractResultDialog();
}

QStringList ProxyListViewModel::exportFormats() { return exportFormatLabels(); }

void ProxyListViewModel::setExportFormat(int format) {
  // exportText casts this number to ExportFormat, so it must stay within the labels, and the
  // labels must follow the order of that enum.
  if (_exportFormat == format || format < 0 || format >= exportFormats().size()) return;
  _exportFormat = format;
  emit exportChanged();
}

QString ProxyListViewModel::exportText() const {
  return qor::app::exportText(static_cast<ExportFormat>(_exportFormat),
                              exportHosts().value(_exportHost), _exportPort, _exportCount);
}

void ProxyListViewModel::setLanHost(const QString& host) {
  if (_lanHost == host) return;
  _lanHost = host;
  if (_exportHost >= exportHosts().size()) _exportHost = 0;
  emit exportChanged();
}

// The extract link's lines name 127.0.0.1; the LAN form is offered beside it.
QStringList ProxyListViewModel::exportHosts() const {
  QStringList hosts{QStringLiteral("127.0.0.1")};
  if (!_lanHost.isEmpty() && !hosts.contains(_lanHost)) hosts.append(_lanHost);
  return hosts;
}

void ProxyListViewModel::setExportHost(int host) {
  if (_exportHost == host || host < 0 || host >= exportHosts().size()) return;
  _exportHost = host;
  emit exportChanged();
}

void ProxyListViewModel::copyExport() const {
  copyText(exportText(), InitialBinding::loadingOverlay());
}

// Expects an entry whose tick has really changed: a ticked entry is appended without a search, so
// passing it twice would list it twice. With three rows and two selected, ticking the third gives
// 3 >= 3 and sets isSelectAll; unticking one gives 2 >= 3 and clears it.
void ProxyListViewModel::checkSelectAllState(const ProxyModel& entry) {
  std::vector<ProxyModel> selected = _selectedProxyList;
  if (entry.isSelected) {
    selected.push_back(entry);
  } else {
    const auto found = std::find_if(selected.begin(), selected.end(),
                                    [&](const ProxyModel& p) { return sameProxy(p, entry); });
    if (found != selected.end()) selected.erase(found);
  }
  setSelectedProxyList(std::move(selected));
  setIsSelectAll(_selectedProxyList.size() >= proxyList().size());
}

// Only this row changes in the table.
void ProxyListViewModel::toggleSelectedAt(int row) {
  const ProxyModel* proxy = proxyAt(row);
  if (!proxy) return;
  // Works on a copy because the rows are exposed as const; setRow is what stores the change and
  // tells the table.
  ProxyModel entry = *proxy;
  entry.isSelected = !entry.isSelected;
  _rows.setRow(row, entry);
  emit proxyListChanged();
  checkSelectAllState(entry);
}

void ProxyListViewModel::addAllProxies() {
  // The rows are ticked first so that the copies taken into the selection carry the tick as well.
  // isSelectAll is not touched here.
  _changeProxyListModelState();
  setSelectedProxyList(proxyList());
}

void ProxyListViewModel::deleteAllProxies() {
  // Edits a copy and hands it to setProxyList, whose comparison with the current rows then signals
  // only those that were ticked.
  std::vector<ProxyModel> proxies = proxyList();
  for (ProxyModel& proxy : proxies) proxy.isSelected = false;
  setProxyList(std::move(proxies));
  setSelectedProxyList({});
}

void ProxyListViewModel::resetVariables() {
  _isTimerStarted = false;
  _cancelTimer();
  _requestLog.close();
  setIsSelectAll(false);
  setProxyList({});
  setSelectedProxyList({});
}

// Takes a whole list; a single tick goes through setRow in toggleSelectedAt, which therefore has
// to emit proxyListChanged itself.
void ProxyListViewModel::setProxyList(std::vector<ProxyModel> proxies) {
  _rows.replace(std::move(proxies));
  emit proxyListChanged();
}

void ProxyListViewModel::setSelectedProxyList(std::vector<ProxyModel> proxies) {
  _selectedProxyList = std::move(proxies);
  emit selectedProxyListChanged();
}

void ProxyListViewModel::_startTimer() {
  _isTimerStarted = true;
  _timer = std::make_unique<QTimer>();
  _timer->setInterval(kRetryPeriodMs);
  connect(_timer.get(), &QTimer::timeout, this, [this] { getProxyDetailList(false); });
  _timer->start();
}

// Destroying the timer also makes it null, which is what timerRunning tests.
void ProxyListViewModel::_cancelTimer() { _timer.reset(); }

void ProxyListViewModel::_changeProxyListModelState() {
  std::vector<ProxyModel> proxies = proxyList();
  for (ProxyModel& proxy : proxies) proxy.isSelected = true;
  setProxyList(std::move(proxies));
}

// The dialog itself belongs to the screen, which shows it while this flag is set.
void ProxyListViewModel::_showExtractResultDialog() { setShowExtractResult(true); }

// The pointer leads into the vector in _rows and holds only until the rows are next replaced.
const ProxyModel* ProxyListViewModel::proxyAt(int row) const {
  if (row < 0 || row >= _rows.rowCount()) return nullptr;
  return &proxyList()[static_cast<std::size_t>(row)];
}

}  // namespace qor::app
