// The proxy table on its own, in a window with its own view model, fed 1000 proxies by a canned
// control API: rows are made only for what is on screen, and ticking or refreshing changes only
// the rows concerned, so the table keeps its place.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include "common/initial_binding.h"
#include "http/canned_http_request.h"
#include "view_model/hover_manager.h"
#include "view_model/proxy_list_view_model.h"
#include "view_model/system_proxy_view_model.h"

using namespace qor::app;

namespace {

// Everything in a record follows from its index, so asking for the same index again gives an
// identical record; the refresh test counts on that when it expects no data changes. Index 603,
// for example, gives country "us", ip_type 2 and port 10603.
Json proxyRecord(int index) {
  return {{"index", index},
          {"name", "proxy " + std::to_string(index)},
          {"zone", "qor"},
          {"country", index % 2 ? "us" : ""},
          {"state", ""},
          {"city", ""},
          {"asn", ""},
          {"session_time", 10},
          {"ip_type", 1 + index % 2},
          {"port", 10000 + index},
          {"multiply", 1}};
}

// Keeps the order of `indexes`, which the reorder test depends on.
Json listAnswer(const std::vector<int>& indexes) {
  Json proxies = Json::array();
  for (int index : indexes) proxies.push_back(proxyRecord(index));
  return {{"code", 1}, {"msg", "ok"}, {"data", {{"contact", {{"proxies", proxies}}}}}};
}

// In this list a proxy's index equals its row position, until a test erases or swaps entries.
std::vector<int> firstIndexes(int count) {
  std::vector<int> indexes;
  for (int index = 0; index < count; ++index) indexes.push_back(index);
  return indexes;
}

}  // namespace

// The slots run in declaration order on one shared table, and state carries over: the refresh test
// needs the tick on proxy 603 and the scroll position that the ticking test leaves behind.
class TestProxyListView : public QObject {
  Q_OBJECT

  Json _answer;
  QQmlEngine _engine;
  QQuickWindow _window;
  ProxyListViewModel _vm;
  std::unique_ptr<SystemProxyViewModel> _systemProxy;
  HoverManager _hover;
  // Owned here: setParentItem() sets only the visual parent, not the QObject owner.
  std::unique_ptr<QQuickItem> _table;

  QQuickItem* listView() const { return _table->findChild<QQuickItem*>("proxyListView"); }

  // Delegates are children of the list's contentItem; the name prefix leaves out other items that
  // live there.
  QList<QQuickItem*> madeRows() const {
    QList<QQuickItem*> rows;
    auto* content = listView()->property("contentItem").value<QQuickItem*>();
    for (QQuickItem* child : content->childItems()) {
      if (child->objectName().startsWith("proxyRow")) rows.append(child);
    }
    return rows;
  }

  // Null means that no delegate exists for that position at the moment.
  QQuickItem* madeRow(int position) const {
    for (QQuickItem* row : madeRows()) {
      if (row->objectName() == "proxyRow" + QString::number(position)) return row;
    }
    return nullptr;
  }

  // The answer is replaced before the request because the canned handler reads `_answer` when it
  // is called. The wait watches only the list's length, so each call needs a length different from
  // the last: 1000, then 998, then 5.
  void refresh(const std::vector<int>& indexes) {
    _answer = listAnswer(indexes);
    _vm.getProxyDetailList();
    QTRY_COMPARE(_vm.proxyList().size(), indexes.size());
  }

 private slots:
  void initTestCase() {
    InitialBinding::dependencies(
        {[this](LocalStorage&) {
           return std::make_unique<CannedHttpRequest>(
               [this](const CannedCall&) -> CannedHttpRequest::Outcome { return _answer; });
         },
         [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); },
         [] { return QString(); }});
    // Built here and not as a plain member, because InitialBinding::systemProxy() is asked for
    // only after the dependencies are set.
    _systemProxy = std::make_unique<SystemProxyViewModel>(InitialBinding::systemProxy(), _vm);
    _engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(
        &_engine, QUrl(QStringLiteral("qrc:/QorApp/qml/widget/proxy_manager/ProxyList.qml")));
    QObject* made = component.createWithInitialProperties(
        {{"vm", QVariant::fromValue(&_vm)},
         {"hover", QVariant::fromValue(&_hover)},
         {"systemProxy", QVariant::fromValue(_systemProxy.get())}});
    QVERIFY2(made, qPrintable(component.errorString()));
    _table.reset(qobject_cast<QQuickItem*>(made));
    _window.resize(1120, 400);
    _table->setParentItem(_window.contentItem());
    _table->setSize(QSizeF(1120, 400));
    _window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&_window));
    refresh(firstIndexes(1000));
  }

  void cleanupTestCase() {
    // The table goes first, since its QML properties point at the view models.
    _table.reset();
    _systemProxy.reset();
    InitialBinding::release();
  }

  void onlyAScreenfulOfRowsIsMade() {
    QTRY_VERIFY(!madeRows().isEmpty());
    // Integer division gives 11, so at most 33 of the 1000 rows may exist; the factor of three
    // leaves room for rows made beyond the visible edges.
    const int screenful = 400 / 36;
    QVERIFY2(madeRows().size() <= 3 * screenful,
             qPrintable(QString::number(madeRows().size()) + " rows made"));
    QVERIFY(madeRow(0));
    QVERIFY(!madeRow(500));

    QMetaObject::invokeMethod(listView(), "positionViewAtEnd");
    QTRY_VERIFY(madeRow(999));
    QTRY_VERIFY(!madeRow(0));  // rows scrolled away go (later, on the event loop)
    QVERIFY(madeRows().size() <= 3 * screenful);
  }

  // A tick changes that row alone; the table neither resets nor moves.
  void tickingARowChangesOnlyThatRow() {
    // Puts row 600 at the top, so row 603 lies well inside the view and can be clicked.
    QMetaObject::invokeMethod(listView(), "positionViewAtIndex", Q_ARG(int, 600),
                              Q_ARG(int, 0 /* Beginning */));
    QTRY_VERIFY(madeRow(603));
    QQuickItem* row = madeRow(603);
    // Read after the jump, as are the spies below, so that only effects of the click are measured.
    const qreal contentY = listView()->property("contentY").toReal();
    QSignalSpy resets(_vm.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(_vm.rows(), &QAbstractItemModel::dataChanged);

    QQuickItem* box = row->findChild<QQuickItem*>("rowCheckBox");
    QVERIFY(box);
    // mouseClick() takes window coordinates, hence the mapping of the box's centre to the scene.
    QTest::mouseClick(&_window, Qt::LeftButton, {},
                      box->mapToScene(QPointF(box->width() / 2, box->height() / 2)).toPoint());
    QTRY_VERIFY(box->property("checked").toBool());
    QCOMPARE(resets.size(), 0);
    QCOMPARE(changes.size(), 1);
    // First and last changed row are both 603, so the signal covers a single row.
    QCOMPARE(changes[0][0].toModelIndex().row(), 603);
    QCOMPARE(changes[0][1].toModelIndex().row(), 603);
    QCOMPARE(madeRow(603), row);  // the same delegate
    QCOMPARE(listView()->property("contentY").toReal(), contentY);
    QCOMPARE(_vm.selectedProxyList().size(), std::size_t(1));
    QCOMPARE(_vm.selectedProxyList()[0].index, 603);
  }

  // A refresh without two proxies removes those rows and keeps the rest, ticks included.
  void refreshRemovesOnlyTheRowsThatWent() {
    std::vector<int> indexes = firstIndexes(1000);
    // The higher position goes first; erasing 10 first would shift the list and make position 700
    // hold proxy 701.
    indexes.erase(indexes.begin() + 700);
    indexes.erase(indexes.begin() + 10);
    QSignalSpy resets(_vm.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy removals(_vm.rows(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(_vm.rows(), &QAbstractItemModel::dataChanged);
    const qreal contentY = listView()->property("contentY").toReal();
    refresh(indexes);
    QCOMPARE(resets.size(), 0);
    // The two rows are not adjacent, so each removal is signalled separately.
    QCOMPARE(removals.size(), 2);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(_vm.rows()->rowCount(), 998);
    // Proxy 603 is now at position 602 and still ticked.
    QVERIFY(_vm.proxyList()[602].isSelected);
    QCOMPARE(_vm.proxyList()[602].index, 603);
    // Row 10 lay above the view, so its removal may shift the content by one row height; row 700
    // lay below it.
    QVERIFY(qAbs(listView()->property("contentY").toReal() - contentY) <= 36);
  }

  // A list in another order cannot be patched row by row: the model starts again.
  void reorderedListResetsTheModel() {
    std::vector<int> indexes = firstIndexes(5);
    // The order becomes 0, 3, 2, 1, 4.
    std::swap(indexes[1], indexes[3]);
    QSignalSpy resets(_vm.rows(), &QAbstractItemModel::modelReset);
    refresh(indexes);
    QCOMPARE(resets.size(), 1);
    QList<int> shown;
    for (const ProxyModel& proxy : _vm.proxyList()) shown.append(proxy.index);
    QCOMPARE(shown, (QList<int>{0, 3, 2, 1, 4}));
  }
};

QTEST_MAIN(TestProxyListView)
#include "tst_proxy_list_view.moc"
