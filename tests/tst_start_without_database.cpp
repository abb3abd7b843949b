#include "fakeaccountserver.h"
#include "login_form.h"
#include "recorders.h"
#include "testenvironment.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QtTest>

#include <linux/capability.h>
#include <optional>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Root reads a file whatever its mode. Without these two capabilities the calling
// thread, the one that opens the database, is held to the mode like any account.
class FileModeHolds
{
public:
    FileModeHolds()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0) {
            return;
        }
        __user_cap_data_struct held[2] = {m_saved[0], m_saved[1]};
        held[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
        m_dropped = syscall(SYS_capset, &m_header, held) == 0;
    }
    ~FileModeHolds()
    {
        if (m_dropped) {
            syscall(SYS_capset, &m_header, m_saved);
        }
    }
    FileModeHolds(const FileModeHolds &) = delete;
    FileModeHolds &operator=(const FileModeHolds &) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

} // namespace

// Start-up without a usable local database. The ODBC driver manager keeps what it
// once read of the data-source file for a while: the start-up without the data
// source runs before any connection was made in the process, and the broken files
// run once more in a process of their own (see CMakeLists.txt), where the data
// source was found from the first. A good start-up is in the sign-in test.
class TestStartWithoutDatabase : public QObject
{
    Q_OBJECT

public:
    enum class BrokenFile { Missing, Empty, NotADatabase, Unreadable, WithoutTables };
    Q_ENUM(BrokenFile)

private Q_SLOTS:
    void initTestCase();
    void init();
    void dataSourceNotRegistered();
    void brokenDatabaseFile_data();
    void brokenDatabaseFile();

private:
    // The one box, the status and that nothing came before them: no request, no window.
    void verifyRefused(bool registered);

    TestEnvironment m_env;
    FakeAccountServer m_server;
    RecordingBoxes m_boxes;
    RecordingExit m_exit;
};

void TestStartWithoutDatabase::initTestCase()
{
    QVERIFY(m_server.port() != 0);
    m_env.setSetting(QStringLiteral("account/port"), m_server.port());
}

void TestStartWithoutDatabase::init()
{
    m_boxes.clear();
    m_exit.statuses.clear();
}

void TestStartWithoutDatabase::verifyRefused(bool registered)
{
    QCOMPARE(Login_Form::start(), nullptr);

    QCOMPARE(m_exit.statuses, QList<int>{1});
    QCOMPARE(m_boxes.boxes.size(), 1);
    const QString text = m_boxes.boxes.first().text;
    QVERIFY2(text.contains(QStringLiteral("\"corvdb\"")) && text.contains(m_env.odbcIni()), qPrintable(text));
    QCOMPARE(text.contains(QStringLiteral("등록되어 있지 않습니다")), !registered);
    QVERIFY2(text.contains(m_env.databaseFile()) == registered, qPrintable(text));
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("CORVELLA - WARNING"));
    QVERIFY(m_server.waitUntilIdle());
    QCOMPARE(m_server.connectionCount(), 0);
    QVERIFY(m_server.requestTexts().isEmpty());
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(), [](QWidget *w) { return qobject_cast<Login_Form *>(w); }));
}

// First: once the driver manager has found the data source, it would go on finding it.
void TestStartWithoutDatabase::dataSourceNotRegistered()
{
    m_env.removeDataSource();
    verifyRefused(false);
}

void TestStartWithoutDatabase::brokenDatabaseFile_data()
{
    QTest::addColumn<BrokenFile>("broken");
    QTest::newRow("missing file") << BrokenFile::Missing;
    QTest::newRow("empty file") << BrokenFile::Empty;
    QTest::newRow("not a database") << BrokenFile::NotADatabase;
    QTest::newRow("unreadable file") << BrokenFile::Unreadable;
    QTest::newRow("without the program's tables") << BrokenFile::WithoutTables;
}

void TestStartWithoutDatabase::brokenDatabaseFile()
{
    QFETCH(BrokenFile, broken);
    std::optional<FileModeHolds> modeHolds;
    switch (broken) {
    case BrokenFile::Missing:
        m_env.breakDataSource();
        break;
    case BrokenFile::Empty:
        QVERIFY(m_env.replaceDatabaseFile(QByteArray()));
        break;
    case BrokenFile::NotADatabase: {
        QByteArray noise(8192, '\0');
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        QVERIFY(m_env.replaceDatabaseFile(noise));
        break;
    }
    case BrokenFile::Unreadable:
        // A good database whose mode lets no one read it.
        QVERIFY(m_env.resetDatabase());
        QVERIFY(QFile::setPermissions(m_env.databaseFile(), QFile::Permissions()));
        modeHolds.emplace();
        if (QFile probe(m_env.databaseFile()); probe.open(QIODevice::ReadOnly)) {
            QSKIP("this process reads a file whatever its mode");
        }
        break;
    case BrokenFile::WithoutTables:
        QVERIFY(m_env.replaceDatabaseFile(QByteArray()));
        QVERIFY(m_env.exec(QStringLiteral("CREATE TABLE notes (note TEXT)")));
        break;
    }
    verifyRefused(true);
}

QTEST_MAIN(TestStartWithoutDatabase)
#include "tst_start_without_database.moc"
