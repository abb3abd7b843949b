/*
 * Exercises the browser plugin against the real web engine: the start-settings function for root
 * and other users, refusal when the plugin library or the engine's helper process is absent,
 * loading a local page, the top-up dialog fetching its page from a local HTTP server, and log
 * filtering while a view is made. Views are handled as plain widgets, checked by class name and
 * through signals and properties, because their type lives only in the plugin.
 * BrowserHost::setInstance hands a plugin to the dialog, and each test that sets it puts null back
 * afterwards. The shared m_plugin is reused across tests, while tests that need a missing library
 * or a fresh setting build their own plugin.
 */
#include "browserplugin.h"
#include "quickie_s.h"
#include "recorders.h"
#include "testenvironment.h"
#include "user.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QtTest>

#include <unistd.h>

namespace {

// Parent directories are made first because QFile does not create them. QVERIFY inside this void
// helper records the failure and returns from the helper only, not from the calling test.
void writePage(const QString &fileName, const QByteArray &title)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile page(fileName);
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>" + title + "</title></head><body>ok</body></html>");
}

// Waits for the view's first load; the view's type lives in the plugin only.
void expectLoaded(QWidget *view, const QString &title)
{
    QVERIFY(view);
    QVERIFY(view->inherits("QWebEngineView"));
    // The string-based SIGNAL form is needed because the view's class is not known at compile time
    // here.
    QSignalSpy finished(view, SIGNAL(loadFinished(bool)));
    // Thirty seconds leaves room for the engine's first start.
    QVERIFY(finished.wait(30000));
    // The first entry is the first emission, and its first argument is the load's success flag;
    // the title is then read through the property system.
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(view->property("title").toString(), title);
}

// Answers every HTTP request with one small page and records the request lines.
// The engine's network runs outside this thread, so serving from the test's own
// event loop cannot deadlock.
class PageServer final : public QTcpServer
{
public:
    PageServer()
    {
        // Binds to a port the system picks on the loopback address; the test reads it back through
        // serverPort().
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may cover several sockets, so all pending ones are taken in
            // a loop.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // Using the socket as the context object ends the connection together with the
                // socket.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_pending += socket->readAll();
                    // Data is gathered until the blank line that ends the headers; any request
                    // body is ignored.
                    if (!m_pending.contains("\r\n\r\n")) {
                        return;
                    }
                    // Only the request line is kept, for example "GET /path HTTP/1.1".
                    requests << QString::fromLatin1(m_pending.left(m_pending.indexOf("\r\n")));
                    m_pending.clear();
                    const QByteArray body = "<html><head><title>top-up</title></head><body>ok</body></html>";
                    // Content-Length comes from the body's size, and "Connection: close" tells the
                    // engine not to reuse the socket, which is closed right after the write.
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    // Request lines in arrival order, checked by the tests after the dialog has loaded.
    QStringList requests;

private:
    // Bytes received so far for the request being read; cleared once its headers are complete.
    QByteArray m_pending;
};

// Records every message that reaches the handler installed before the browser is made.
class MessageRecorder
{
public:
    // Saves whatever handler was installed before, so it can be chained and later restored.
    MessageRecorder() { s_previous = qInstallMessageHandler(&MessageRecorder::record); }
    ~MessageRecorder() { qInstallMessageHandler(s_previous); }
    // Copying is deleted because every copy would restore the same saved handler again.
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    // Entries look like "corvella.test|another part warns".
    static inline QStringList messages; // category|text

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        messages << QLatin1String(context.category) + QLatin1Char('|') + text;
        // Forwarding to the earlier handler keeps the normal log output visible while recording.
        s_previous(type, context, text);
    }
    // Static because a message handler is a plain function pointer with no object to reach.
    static inline QtMessageHandler s_previous = nullptr;
};

// Warns from another part of the program, and from the engine's own category, while
// the browser is being made: its view becomes a child of the parent then.
class WarnWhileCreating final : public QObject
{
protected:
    // ChildAdded reaches the parent when the view is parented during create, so both warnings are
    // logged inside that call.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            // Static, so each category object is made once and lives for the whole process.
            static const QLoggingCategory other("corvella.test");
            static const QLoggingCategory engine("qt.webenginecontext");
            qCWarning(other, "another part warns");
            qCWarning(engine, "the engine warns");
        }
        // Returning false lets the event go on unchanged.
        return false;
    }
};

} // namespace

// The real browser plugin, loaded on demand as the program loads it, and run as
// the user these tests run as (root too: then without the engine's sandbox).
class TestWebEngineHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void engineStart_data();
    void engineStart();
    void missingPluginIsRefused();
    void missingPluginOffersUpdate();
    void missingHelperIsRefused();
    void loadsALocalPage();
    void topUpDialogOpens();
    void onlyTheEngineLogIsFiltered_data();
    void onlyTheEngineLogIsFiltered();

private:
    TestEnvironment m_env;
    BrowserPlugin m_plugin;
};

void TestWebEngineHost::initTestCase()
{
    // The plugin must settle the sandbox itself, as in the program.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    // Both variables are cleared so nothing left in the environment decides the sandbox or the
    // flags for the plugin.
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
}

// The first three columns are inputs and the last two are the expected outputs. Taken together,
// the rows require that only root disables the sandbox, that "--log-level=3" is appended unless
// logging is asked for, and that the user's flags are trimmed and kept first.
void TestWebEngineHost::engineStart_data()
{
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("log");
    QTest::addColumn<QByteArray>("userFlags");
    QTest::addColumn<bool>("disableSandbox");
    QTest::addColumn<QByteArray>("flags");

    QTest::newRow("user, quiet") << false << false << QByteArray() << false << QByteArray("--log-level=3");
    QTest::newRow("root, quiet") << true << false << QByteArray() << true << QByteArray("--log-level=3");
    QTest::newRow("root, log asked for") << true << true << QByteArray() << true << QByteArray();
    // The surrounding spaces go, so " --disable-gpu " becomes "--disable-gpu --log-level=3".
    QTest::newRow("user's own flags kept")
        << false << false << QByteArray(" --disable-gpu ") << false << QByteArray("--disable-gpu --log-level=3");
    QTest::newRow("user's own flags, log asked for")
        << false << true << QByteArray("--disable-gpu") << false << QByteArray("--disable-gpu");
}

void TestWebEngineHost::engineStart()
{
    QFETCH(bool, root);
    QFETCH(bool, log);
    QFETCH(QByteArray, userFlags);
    QFETCH(bool, disableSandbox);
    QFETCH(QByteArray, flags);

    // The global qualifier calls the free function rather than this slot, which has the same name.
    const EngineStart start = ::engineStart(root, log, userFlags);

    QCOMPARE(start.disableSandbox, disableSandbox);
    QCOMPARE(start.chromiumFlags, flags);
}

void TestWebEngineHost::missingPluginIsRefused()
{
    QWidget parent;
    BrowserPlugin missing(QStringLiteral("/nonexistent/corvella_browser.so"));

    const BrowserHost::Created created = missing.create(&parent);

    QVERIFY(created.view == nullptr);
    QVERIFY(!created.reason.isEmpty());
    // A refused create must leave no child widget behind on the parent.
    QVERIFY(parent.children().isEmpty());
}

// Only an engine that really cannot be made brings the browser question.
void TestWebEngineHost::missingPluginOffersUpdate()
{
    RecordingBoxes boxes;
    RecordingLauncher launcher;
    // The single recorded answer is no, so the launcher must stay unused.
    boxes.answers = {false};
    BrowserPlugin missing(QStringLiteral("/nonexistent/corvella_browser.so"));
    // The dialog is built while the missing plugin is the instance, and the instance is cleared at
    // once so that later tests do not see it.
    BrowserHost::setInstance(&missing);

    QuickIE_s dialog;
    BrowserHost::setInstance(nullptr);

    QVERIFY(!dialog.hasBrowser());
    QCOMPARE(boxes.questions,
             QStringList{QStringLiteral("알림|충전서비스를 위해 웹 브라우저를 업데이트 하시겠습니까?")});
    QVERIFY(launcher.urls.isEmpty());
}

void TestWebEngineHost::missingHelperIsRefused()
{
    // qgetenv gives a null array when the variable is unset, which lets the restore below tell
    // unset apart from empty.
    const QByteArray saved = qgetenv("QTWEBENGINEPROCESS_PATH");
    qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
    QWidget parent;
    const BrowserHost::Created created = m_plugin.create(&parent);
    // The variable is restored before any check, so a failing check cannot leave the bogus path
    // behind for later tests.
    if (saved.isNull()) {
        qunsetenv("QTWEBENGINEPROCESS_PATH");
    } else {
        qputenv("QTWEBENGINEPROCESS_PATH", saved);
    }

    QVERIFY(created.view == nullptr);
    // The refusal reason must name the helper path that could not be found.
    QVERIFY(created.reason.contains(QLatin1String("/nonexistent/QtWebEngineProcess")));
}

void TestWebEngineHost::loadsALocalPage()
{
    const QString fileName = m_env.path() + QStringLiteral("/page.html");
    writePage(fileName, "충전");
    QWidget parent;

    const BrowserHost::Created created = m_plugin.create(&parent);
    QVERIFY2(created.view, qPrintable(created.reason));
    QCOMPARE(created.view->parentWidget(), &parent);
    m_plugin.navigate(created.view, QUrl::fromLocalFile(fileName));

    expectLoaded(created.view, QStringLiteral("충전"));
    // The sandbox variable must be set exactly when running with effective root, as the plugin
    // decides from the user.
    QCOMPARE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), ::geteuid() == 0);
}

// The dialog's road with the real engine: the page opens and no browser question
// is asked, for root as for any user.
void TestWebEngineHost::topUpDialogOpens()
{
    RecordingBoxes boxes;
    BrowserHost::setInstance(&m_plugin);
    PageServer server;
    QVERIFY(server.isListening());
    // Pointing the base URL at the local server makes the dialog's page come from PageServer.
    m_env.setSetting(QStringLiteral("web/base_url"), QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    User::userid = QStringLiteral("kim01");

    {
        QuickIE_s dialog;
        QVERIFY(dialog.hasBrowser());
        expectLoaded(dialog.browser(), QStringLiteral("top-up"));
    }
    BrowserHost::setInstance(nullptr);

    QVERIFY(boxes.questions.isEmpty());
    QVERIFY(boxes.boxes.isEmpty());
    // The user id set above must arrive as the userid query parameter of the dialog's request.
    QVERIFY(server.requests.contains(QStringLiteral("GET /corvella_teledit/cashframe.asp?userid=kim01 HTTP/1.1")));
}

void TestWebEngineHost::onlyTheEngineLogIsFiltered_data()
{
    QTest::addColumn<bool>("log");
    QTest::newRow("engine log off") << false;
    QTest::newRow("engine log asked for") << true;
}

void TestWebEngineHost::onlyTheEngineLogIsFiltered()
{
    QFETCH(bool, log);
    // The plugin reads this setting when it is made, which is why a fresh plugin is built below
    // instead of reusing m_plugin.
    m_env.setSetting(QStringLiteral("debug/web_engine_log"), log);
    // The guard resets the setting even when a check fails.
    const auto restore = qScopeGuard([this] { m_env.setSetting(QStringLiteral("debug/web_engine_log"), false); });
    BrowserPlugin plugin;
    QWidget parent;
    WarnWhileCreating warn;
    // The filter on the parent catches the view being added as its child.
    parent.installEventFilter(&warn);

    // The message list is static and persists across rows, so it is emptied before each run.
    MessageRecorder::messages.clear();
    BrowserHost::Created created;
    {
        // The recorder's scope covers only the create call, and its destructor puts the earlier
        // handler back.
        const MessageRecorder recorder;
        created = plugin.create(&parent);
    }

    QVERIFY2(created.view, qPrintable(created.reason));
    QVERIFY(MessageRecorder::messages.contains(QStringLiteral("corvella.test|another part warns")));
    // The other category always gets through, while the engine's category appears only when its
    // log is asked for.
    QCOMPARE(MessageRecorder::messages.contains(QStringLiteral("qt.webenginecontext|the engine warns")), log);
}

QTEST_MAIN(TestWebEngineHost)
#include "tst_webengine_host.moc"
