// The window is drawn by Qt Quick's software renderer unless the user's environment asks for
// another; checked before any window exists, as the offscreen platform of the tests would fall
// back to software anyway.

#include <QQuickWindow>
#include <QtTest>

#include "common/scene_graph_backend.h"

class TestSceneGraphBackend : public QObject {
  Q_OBJECT

 private slots:
  void theSoftwareRendererIsAskedFor() {
    QVERIFY(!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"));
    QVERIFY(!qEnvironmentVariableIsSet("QSG_RHI_BACKEND"));
    QCOMPARE(QQuickWindow::sceneGraphBackend(), QString());
    qor::app::chooseSceneGraphBackend();
    QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
  }
};

QTEST_MAIN(TestSceneGraphBackend)
#include "tst_scene_graph_backend.moc"
