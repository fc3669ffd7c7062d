#pragma once
// The real App in a test: launched under the offscreen platform, its QML items found by
// objectName and driven with the pointer.

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "common/window_util.h"
#include "main.h"
#include "screenshot.h"

namespace qor::test {

inline QQuickWindow* appWindow() {
  return qobject_cast<QQuickWindow*>(qor::app::WindowUtil::mainWindow());
}

// Ends the running App, if any, and starts a new one; true once its window is on screen.
inline bool relaunch(std::unique_ptr<qor::app::App>& app) {
  app.reset();
  app = qor::app::App::launch();
  return app && QTest::qWaitFor([] { return appWindow() && appWindow()->isExposed(); });
}

// Walks the visual tree, which also holds the popups' and the repeaters' items.
inline QQuickItem* findItemBelow(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findItemBelow(child, name)) return found;
  }
  return nullptr;
}

// The first item at or below `item` whose `text` is `text`.
inline QQuickItem* findItemWithText(QQuickItem* item, const QString& text) {
  if (item->property("text").toString() == text) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findItemWithText(child, text)) return found;
  }
  return nullptr;
}

inline QQuickItem* findItem(qor::app::App&, const QString& name) {
  QQuickWindow* window = appWindow();
  return window ? findItemBelow(window->contentItem(), name) : nullptr;
}

// Also finds what is not an item (a Popup).
inline QObject* findObject(qor::app::App& app, const QString& name) {
  const auto roots = app.engine().rootObjects();
  return roots.isEmpty() ? nullptr : roots.first()->findChild<QObject*>(name);
}

inline QPoint centreOf(const QQuickItem& item) {
  return item.mapToScene(QPointF(item.width() / 2, item.height() / 2)).toPoint();
}

// Until a toast or spinner has gone: it would cover a screenshot, the spinner takes the pointer,
// and a toast still showing could be taken for the one an action brings next.
inline bool waitForNoToast() {
  const qor::app::LoadingOverlay& overlay = qor::app::InitialBinding::loadingOverlay();
  return QTest::qWaitFor([&] { return !overlay.loading() && !overlay.toastVisible(); }, 5000);
}

// A click as the user makes it once the screen is quiet: after any spinner or earlier toast.
inline void click(const QQuickItem& item) {
  waitForNoToast();
  QTest::mouseClick(appWindow(), Qt::LeftButton, {}, centreOf(item));
}

// Saves the window as it draws now to <build>/screenshots/<name>; empty when it was saved and
// shows more than a plain surface, else what went wrong.
inline QString saveScreenshot(const QString& name) {
  QTest::qWait(50);  // lets bindings and the scene settle
  const QImage image = appWindow()->grabWindow();
  if (!image.save(screenshotPath(name))) return name + " was not saved";
  return sampledColours(image) > 8 ? QString() : name + " is blank";
}

}  // namespace qor::test
