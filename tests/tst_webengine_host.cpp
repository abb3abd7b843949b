#include "webenginehost.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEngineView>
#include <QtTest>

// The real browser host, lightly: a local page loads offscreen.
class TestWebEngineHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingHelperIsRefused();
    void loadsALocalPage();
};

void TestWebEngineHost::missingHelperIsRefused()
{
    const QByteArray saved = qgetenv("QTWEBENGINEPROCESS_PATH");
    qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
    QWidget parent;
    const BrowserHost::Created created = WebEngineHost().create(&parent);
    if (saved.isNull()) {
        qunsetenv("QTWEBENGINEPROCESS_PATH");
    } else {
        qputenv("QTWEBENGINEPROCESS_PATH", saved);
    }

    QVERIFY(created.view == nullptr);
    QVERIFY(created.reason.contains(QLatin1String("/nonexistent/QtWebEngineProcess")));
}

void TestWebEngineHost::loadsALocalPage()
{
    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("page.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>충전</title></head><body>ok</body></html>");
    page.close();
    QWidget parent;
    WebEngineHost host;

    const BrowserHost::Created created = host.create(&parent);
    QVERIFY2(created.view, qPrintable(created.reason));
    auto *view = qobject_cast<QWebEngineView *>(created.view);
    QVERIFY(view);
    QCOMPARE(view->parentWidget(), &parent);
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    host.navigate(view, QUrl::fromLocalFile(page.fileName()));

    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(view->title(), QStringLiteral("충전"));
}

QTEST_MAIN(TestWebEngineHost)
#include "tst_webengine_host.moc"
