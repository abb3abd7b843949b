/*
 * Tests the top-up dialog QuickIE_s against a fake browser host, recorders for message boxes and
 * launched addresses, and the fake account server. Before every test, init resets the database,
 * points the settings at that server and at a local web base, and builds a main window whose
 * balance reads 100. The server answers only the charge request, with 777. So a balance of 777
 * shows that the dialog re-read it, and 100 shows that nothing was read. The tests cover the page
 * address built from the base and user ID, the update offer when no browser can be made, the
 * re-read on closing, and the two buttons that open the dialog.
 */
#include "browserhost.h"
#include "corvella.h"
#include "fakeaccountserver.h"
#include "infocard.h"
#include "messagecard.h"
#include "quickie_s.h"
#include "recorders.h"
#include "sidewindows.h"
#include "testenvironment.h"
#include "user.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

namespace {

// Creates a plain widget in place of a browser, or fails, and records every address.
class FakeBrowserHost final : public BrowserHost
{
public:
    // Registers itself as the host for as long as it lives; as a member of the test object it
    // stays in place for every test.
    FakeBrowserHost() { BrowserHost::setInstance(this); }
    ~FakeBrowserHost() override { BrowserHost::setInstance(nullptr); }

    Created create(QWidget *parent) override
    {
        // With creatable false, create returns no widget and an error text, which is how the
        // failure test makes the browser fail.
        if (!creatable) {
            return {nullptr, QStringLiteral("no engine")};
        }
        return {new QWidget(parent), QString()};
    }
    // Records the fully encoded form, so the tests compare percent escapes exactly.
    void navigate(QWidget *, const QUrl &url) override { urls << url.toString(QUrl::FullyEncoded); }

    bool creatable = true;
    QStringList urls;
};

// Its digits are the telephone set in init, split after 011.
const QString kCharge = QStringLiteral("cmd=charge&tel_grp=011&tel_no=9998888");
const QString kQuestion = QStringLiteral("알림|충전서비스를 위해 웹 브라우저를 업데이트 하시겠습니까?");

} // namespace

// The top-up dialog with a fake browser host and the fake account server.
class TestTopUpDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pageAddress_data();
    void pageAddress();
    void creationFailureOffersUpdate_data();
    void creationFailureOffersUpdate();
    void closingReadsBalance_data();
    void closingReadsBalance();
    void topUpButtonsOpenTheDialog_data();
    void topUpButtonsOpenTheDialog();

private:
    TestEnvironment m_env;
    FakeAccountServer m_account;
    FakeBrowserHost m_host;
    RecordingBoxes m_boxes;
    RecordingLauncher m_launcher;
    std::unique_ptr<Corvella> m_main;
};

void TestTopUpDialog::init()
{
    // A port of 0 means the fake server could not listen.
    QVERIFY(m_account.port() != 0);
    QVERIFY(m_env.resetDatabase());
    m_env.setSetting(QStringLiteral("account/port"), m_account.port());
    m_env.setSetting(QStringLiteral("web/base_url"), QStringLiteral("http://127.0.0.1:8080"));
    m_env.setSetting(QStringLiteral("web/update_url"), QStringLiteral("http://127.0.0.1:8080/update"));
    // Waits for leftover requests before reset, so that nothing from the previous test is counted
    // in this one.
    QVERIFY(m_account.waitUntilIdle());
    m_account.reset();
    m_account.setHandler([](const QString &request) -> std::optional<FakeAccountServer::Action> {
        if (request == kCharge) {
            return FakeAccountServer::Action::reply(QStringLiteral("777"));
        }
        return std::nullopt;
    });
    m_host.creatable = true;
    m_host.urls.clear();
    m_boxes.clear();
    m_launcher.urls.clear();
    m_launcher.succeed = true;
    // The User fields are process-wide, so each test sets them again.
    User::userid = QStringLiteral("tester");
    User::user_telphone = QStringLiteral("0119998888");
    m_main = std::make_unique<Corvella>();
    // 100 differs from both 777 and an empty text, so each test can tell whether the balance was
    // re-read and how.
    m_main->setBalance(QStringLiteral("100"));
}

void TestTopUpDialog::cleanup()
{
    m_main.reset();
}

void TestTopUpDialog::pageAddress_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("url");

    const QString page = QStringLiteral("http://127.0.0.1:8080/corvella_teledit/cashframe.asp?userid=");
    QTest::newRow("plain ID") << "http://127.0.0.1:8080"
                              << "kim01" << page + "kim01";
    // Each delimiter is escaped: + as %2B, & as %26, = as %3D, space as %20, # as %23, and the
    // literal % as %25, so "%41" must not become "A".
    QTest::newRow("delimiters and escapes") << "http://127.0.0.1:8080"
                                            << "a+b&c=d %41#" << page + "a%2Bb%26c%3Dd%20%2541%23";
    // The ID goes out as the UTF-8 bytes EA B9 80.
    QTest::newRow("Hangul") << "http://127.0.0.1:8080"
                            << "김" << page + "%EA%B9%80";
    // The base's own path is kept, and its trailing slash is not doubled before the page path.
    QTest::newRow("base with a path") << "https://pay.example:8443/svc/"
                                      << "kim01"
                                      << "https://pay.example:8443/svc/corvella_teledit/cashframe.asp?userid=kim01";
}

void TestTopUpDialog::pageAddress()
{
    QFETCH(QString, base);
    QFETCH(QString, userId);
    QFETCH(QString, url);

    // Set before the dialog is built, because it navigates while it is being constructed.
    m_env.setSetting(QStringLiteral("web/base_url"), base);
    User::userid = userId;

    QuickIE_s dialog;

    QVERIFY(dialog.hasBrowser());
    // Exactly one navigation, to the expected address.
    QCOMPARE(m_host.urls, QStringList{url});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Corvella 충전서비스"));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.size(), QSize(360, 510));
    QCOMPARE(dialog.browser()->parentWidget(), &dialog);
}

void TestTopUpDialog::creationFailureOffersUpdate_data()
{
    QTest::addColumn<bool>("yes");
    // Whether the desktop has a web browser to open the address with.
    QTest::addColumn<bool>("browser");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("notices");

    const QString update = QStringLiteral("http://127.0.0.1:8080/update");
    QTest::newRow("yes") << true << true << QStringList{update} << QStringList();
    QTest::newRow("yes, but no web browser")
        << true << false << QStringList{update}
        << QStringList{QStringLiteral("웹 브라우저를 열 수 없습니다. 다음 주소를 직접 여십시오:\n") + update};
    QTest::newRow("no") << false << true << QStringList() << QStringList();
    QTest::newRow("no, and no web browser") << false << false << QStringList() << QStringList();
}

void TestTopUpDialog::creationFailureOffersUpdate()
{
    QFETCH(bool, yes);
    QFETCH(bool, browser);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, notices);

    // The browser fails, the update question gets the row's answer, and the launcher succeeds or
    // fails as the row says.
    m_host.creatable = false;
    m_boxes.answers = {yes};
    m_launcher.succeed = browser;

    QuickIE_s::open(*m_main);

    // The question is asked once, whatever the answer.
    QCOMPARE(m_boxes.questions, QStringList{kQuestion});
    QStringList urls;
    for (const QUrl &url : m_launcher.urls) {
        urls << url.toString();
    }
    QCOMPARE(urls, opened);
    QCOMPARE(m_boxes.texts(), notices);
    for (const RecordingBoxes::Box &box : std::as_const(m_boxes.boxes)) {
        QCOMPARE(box.caption, QStringLiteral("알림"));
        QVERIFY(box.icon == MessageBoxes::Icon::Information);
    }
    // Only addresses are opened; nothing is started as a process, and nothing is navigated.
    QVERIFY(m_launcher.started.isEmpty());
    QVERIFY(m_host.urls.isEmpty());
    // No dialog is left open as a window.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.cbegin(), windows.cend(),
                         [](QWidget *window) { return qobject_cast<QuickIE_s *>(window) != nullptr; }));
    QVERIFY(m_account.waitUntilIdle());
    QVERIFY(m_account.requests().isEmpty()); // nothing is re-read
    // The balance keeps its starting value.
    QCOMPARE(m_main->msg_jtxt_charge()->text(), QStringLiteral("100"));
}

void TestTopUpDialog::closingReadsBalance_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("balance");

    QTest::newRow("server answers") << true << "777";
    QTest::newRow("server unreachable") << false << "";
}

void TestTopUpDialog::closingReadsBalance()
{
    QFETCH(bool, reachable);
    QFETCH(QString, balance);

    if (!reachable) {
        // The server is destroyed when this block ends, so the port it held is closed by the time
        // the dialog reads the balance.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        m_env.setSetting(QStringLiteral("account/port"), closed.serverPort());
    }
    QuickIE_s dialog;
    dialog.setParent_(m_main.get());
    dialog.show();
    QCOMPARE(dialog.pos(), QPoint(500, 120));
    QVERIFY(m_account.waitUntilIdle());
    QVERIFY(m_account.requests().isEmpty()); // nothing is read while the page is open

    dialog.close();

    // When the server is unreachable, both balance fields end up empty rather than keeping 100.
    QCOMPARE(m_main->mf_jtxt_mf_charge()->text(), balance);
    QCOMPARE(m_main->msg_jtxt_charge()->text(), balance);
    if (reachable) {
        QCOMPARE(m_account.requestTexts(), QStringList{kCharge});
    }
}

void TestTopUpDialog::topUpButtonsOpenTheDialog_data()
{
    QTest::addColumn<QString>("button");

    QTest::newRow("information card") << "mf_jbtn_money_add";
    QTest::newRow("message card") << "msg_JButton1";
}

// The one test through the modal loop: the buttons reach the dialog through the
// side-window opener, and the balance is re-read when it closes.
void TestTopUpDialog::topUpButtonsOpenTheDialog()
{
    QFETCH(QString, button);

    SideWindows sideWindows;
    SideWindowOpener::setInstance(&sideWindows);
    QString shownTitle;
    // Fires once the button's modal loop is running, closing the dialog so that click() can
    // return.
    QTimer::singleShot(0, this, [&shownTitle] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shownTitle = modal->windowTitle();
            modal->close();
        }
    });

    // Blocks in the dialog's modal loop until the timer closes it.
    m_main->findChild<QPushButton *>(button)->click();
    // Cleared at once, because sideWindows is local and later tests must not reach it.
    SideWindowOpener::setInstance(nullptr);

    QCOMPARE(shownTitle, QStringLiteral("Corvella 충전서비스"));
    // The dialog navigated once.
    QCOMPARE(m_host.urls.size(), 1);
    // Both balance fields show the value re-read on closing.
    QCOMPARE(m_main->mf_jtxt_mf_charge()->text(), QStringLiteral("777"));
    QCOMPARE(m_main->msg_jtxt_charge()->text(), QStringLiteral("777"));
}

QTEST_MAIN(TestTopUpDialog)
#include "tst_topup_dialog.moc"
