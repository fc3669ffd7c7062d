// The request log panel on its own, in a window, on canned core answers: only a screenful of its
// 1000 rows is made, a poll that completes an entry updates its row in place (the same delegate,
// the scroll position kept), a failure shows in the danger colour with its cause, and the panel
// in English and Chinese for review (<build>/screenshots). The real core: tst_request_log_screen.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include "common/initial_binding.h"
#include "common/theme.h"
#include "http/canned_http_request.h"
#include "language/translator.h"
#include "request_log_answers.h"
#include "screenshot.h"
#include "view_model/request_log_view_model.h"

using namespace qor::app;
using qor::test::Fake;
using qor::test::logAnswer;

namespace {

// The view sits inside a wrapper Item whose `vm` is a required property, so the view model has to
// be handed over at creation; without it the component makes no object.
const QByteArray kPanelQml =
    "import QtQuick\nimport QorApp\n"
    "Item { id: root; required property RequestLogViewModel vm; RequestLogView { vm: root.vm } }\n";

// Entries 1000 … 1: every seventh a refused tunnel, the newest one still open.
QList<Fake> manyEntries(qint64 newestChange) {
  // The list runs newest first, so position p holds entry 1000 - p: position 1 is entry 999, and
  // position 6 is 994 = 7 * 142, the first refusal from the top. Apart from the newest entry, each
  // one carries its own id as its change number.
  QList<Fake> entries;
  for (qint64 id = 1000; id >= 1; --id) {
    Fake fake{id, id == 1000 ? newestChange : id};
    if (id == 1000) {
      fake = {id, newestChange, "open", "echo.sim:443", 0, {}, "connect"};
    } else if (id % 7 == 0) {
      fake = {id,
              id,
              "upstream_refused",
              "blocked.sim:80",
              407,
              "upstream 127.0.0.1:9091 refused: 407 Proxy Authentication Required",
              "socks5"};
    } else {
      fake.path = QStringLiteral("/products/page-%1").arg(id);
    }
    entries.append(fake);
  }
  return entries;
}

}  // namespace

// The slots run in the order they are declared and share one window, one panel and one view model,
// so a later test starts from the rows, scroll position and filter the earlier one left.
class TestRequestLogView : public QObject {
  Q_OBJECT

  QList<CannedHttpRequest::Outcome> _answers;
  QQmlEngine _engine;
  QQuickWindow _window;
  // `_root` is declared last so that it is destroyed first: its bindings read the view model, and
  // it lives in the window and the engine.
  std::unique_ptr<RequestLogViewModel> _vm;
  std::unique_ptr<QQuickItem> _root;

  // Walks the visual children depth first, as list delegates need not be QObject children of the
  // view. The first match wins, so a name that repeats in the rows has to be looked up below its
  // own row.
  QQuickItem* find(const QString& name, QQuickItem* below = nullptr) const {
    QQuickItem* start = below ? below : _window.contentItem();
    if (start->objectName() == name) return start;
    for (QQuickItem* child : start->childItems()) {
      if (QQuickItem* found = find(name, child)) return found;
    }
    return nullptr;
  }
  QList<QQuickItem*> madeRows() const {
    QList<QQuickItem*> rows;
    QQuickItem* list = find(QStringLiteral("requestLogList"));
    auto* content = list->property("contentItem").value<QQuickItem*>();
    for (QQuickItem* child : content->childItems()) {
      if (child->objectName().startsWith("requestLogRow")) rows.append(child);
    }
    return rows;
  }
  // Compares the whole name: a prefix test would take row 10 for row 1.
  QQuickItem* madeRow(int position) const {
    for (QQuickItem* row : madeRows()) {
      if (row->objectName() == "requestLogRow" + QString::number(position)) return row;
    }
    return nullptr;
  }
  // A missing row or label gives a readable placeholder instead of a null access, so QTRY_COMPARE
  // can go on polling until the delegate exists, and a failure names what was absent.
  QString rowText(int position, const QString& name) const {
    QQuickItem* found = madeRow(position) ? find(name, madeRow(position)) : nullptr;
    return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(name);
  }
  void shoot(const QString& name) {
    QTest::qWait(50);
    const QImage image = _window.grabWindow();
    QVERIFY(image.save(qor::test::screenshotPath(name)));
    QVERIFY2(qor::test::sampledColours(image) > 8, qPrintable(name + " is blank"));
  }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // Answers are used up in order and the last one stays for all later requests: with two queued,
    // the first request takes the full list and the others get the second answer. `_answers` must
    // be filled before the first request goes out.
    InitialBinding::dependencies(
        {[this](LocalStorage&) {
           return std::make_unique<CannedHttpRequest>([this](const CannedCall&) {
             return _answers.size() > 1 ? _answers.takeFirst() : _answers.first();
           });
         },
         [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); },
         [] { return QString(); }});
    Translator::instance().attachEngine(_engine);
    _engine.addImportPath(QStringLiteral("qrc:/"));
    _vm = std::make_unique<RequestLogViewModel>();
    QQmlComponent component(&_engine);
    component.setData(kPanelQml, QUrl(QStringLiteral("qrc:/panel_test.qml")));
    QObject* made = component.createWithInitialProperties({{"vm", QVariant::fromValue(_vm.get())}});
    QVERIFY2(made, qPrintable(component.errorString()));
    _root.reset(qobject_cast<QQuickItem*>(made));
    _window.resize(1200, 640);
    // This sets the visual parent only; `_root` still owns the item.
    _root->setParentItem(_window.contentItem());
    _root->setSize(QSizeF(1200, 640));
    _window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&_window));
  }

  void cleanupTestCase() {
    // The item goes before the view model it is bound to, and the shared dependencies go last.
    _root.reset();
    _vm.reset();
    InitialBinding::release();
  }

  void aScreenfulOfRowsIsMadeAndAPollUpdatesOneInPlace() {
    // Only the first element of this list is sent. The second answer holds entry 1000 alone, with
    // change number 1001, so the poll has to merge it by id with the 1000 entries already held.
    QList<Fake> completed = manyEntries(1001);
    completed.first() = {1000, 1001, "ok", "echo.sim:443", 200, {}, "connect"};
    _answers = {logAnswer(1000, manyEntries(1000)), logAnswer(1001, {completed.first()})};
    _vm->open(5, QStringLiteral("shop"));
    QTRY_COMPARE(_vm->shownCount(), 1000);
    QTRY_VERIFY(madeRow(0));
    // The bound is 3 * 16 = 48 delegates out of 1000 rows, which leaves room for rows kept just
    // outside the view.
    QVERIFY2(madeRows().size() <= 3 * (640 / 40), qPrintable(QString::number(madeRows().size())));
    QVERIFY(!madeRow(500));
    QCOMPARE(rowText(0, "logResult"), QStringLiteral("Live"));

    QQuickItem* list = find(QStringLiteral("requestLogList"));
    // Moves away from the top first: a list thrown back to the start by the update would otherwise
    // show the same contentY as one that kept its place.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 3),
                              Q_ARG(int, 0 /* Beginning */));
    QTRY_VERIFY(madeRow(3));
    const qreal contentY = list->property("contentY").toReal();
    QQuickItem* first = madeRow(0);
    QVERIFY(first);
    _vm->refresh();
    QTRY_COMPARE(rowText(0, "logResult"), QStringLiteral("OK"));
    // The same pointer means the delegate survived; a model reset would have made new ones.
    QCOMPARE(madeRow(0), first);
    QCOMPARE(list->property("contentY").toReal(), contentY);
    QCOMPARE(_vm->shownCount(), 1000);
    // The next test reads rows 0, 1 and 6, so they have to be near the view again.
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
  }

  void aFailureShowsItsCauseInBothLanguages() {
    QTRY_VERIFY(madeRow(6));
    // Row 6 is entry 994, a refusal.
    QCOMPARE(rowText(6, "logResult"), QStringLiteral("Upstream refused"));
    // Searched within row 6, as each row has a label of this name.
    QCOMPARE(find(QStringLiteral("logResult"), madeRow(6))->property("color").value<QColor>(),
             Theme::danger());
    QCOMPARE(rowText(6, "logError"),
             QStringLiteral("upstream 127.0.0.1:9091 refused: 407 Proxy Authentication Required"));
    QCOMPARE(rowText(1, "logRequestLine"), QStringLiteral("GET /products/page-999"));
    shoot("request_log_panel_en.png");
    _vm->setFailedOnly(true);
    // Row 0 read "OK" before the filter, so this wait ends only when a refusal has moved to the
    // top.
    QTRY_COMPARE(rowText(0, "logResult"), QStringLiteral("Upstream refused"));
    Translator::instance().selectLocale(QStringLiteral("zh"), QStringLiteral("tw"));
    // The panel is not rebuilt here: the text already on show has to follow the language.
    QTRY_COMPARE(rowText(0, "logResult"), QString::fromUtf8("上游拒絕"));
    shoot("request_log_panel_failed_zh.png");
    _vm->setFailedOnly(false);
    QTRY_VERIFY(madeRow(6));
    shoot("request_log_panel_zh.png");
    Translator::instance().setLocale(std::nullopt);
  }
};

QTEST_MAIN(TestRequestLogView)
#include "tst_request_log_view.moc"
