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

// Root reads and writes a file whatever its mode. Without these two capabilities the calling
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
// once read of the data-source file for a while, so the start-up without the data
// source and the broken files run in processes of their own (see CMakeLists.txt).
// A good start-up is in the sign-in test.
class TestStartWithoutDatabase : public QObject
{
    Q_OBJECT

public:
    enum class BrokenFile { Missing, Empty, NotADatabase, Unreadable, WithoutTables, Altered, NotWritable };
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
    // For an altered database: the statements that alter a good one.
    QTest::addColumn<QStringList>("statements");
    // What the box says of the case and what to do.
    QTest::addColumn<QStringList>("says");
    const QString create = QStringLiteral("tools/setup.sh를 실행하면 새로 만듭니다");
    const QString moveAside = QStringLiteral("다른 곳으로 옮긴 뒤 tools/setup.sh를 다시 실행");
    const QString addTables = QStringLiteral("빠진 테이블을 추가합니다(있는 데이터는 그대로 둡니다)");
    QTest::newRow("missing file") << BrokenFile::Missing << QStringList()
                                  << QStringList{QStringLiteral("데이터베이스 파일이 없습니다"), create};
    QTest::newRow("empty file") << BrokenFile::Empty << QStringList()
                                << QStringList{QStringLiteral("데이터베이스 파일이 비어 있습니다"), create};
    QTest::newRow("not a database") << BrokenFile::NotADatabase << QStringList()
                                    << QStringList{QStringLiteral("데이터베이스가 아니거나 손상되었습니다"), moveAside};
    QTest::newRow("unreadable file") << BrokenFile::Unreadable << QStringList()
                                     << QStringList{QStringLiteral("이 파일을 읽을 수 없습니다"), moveAside};
    QTest::newRow("without the program's tables")
        << BrokenFile::WithoutTables << QStringList()
        << QStringList{QStringLiteral("프로그램의 테이블이 없습니다: user_mst, grp_mst, cust_mst, cust_grp_lst, "
                                      "memo_mst, code_mst, msg_mst, imtc_mst, imtc_lst, ver_mst"),
                       addTables};
    for (const char *table : {"msg_mst", "code_mst", "memo_mst"}) {
        QTest::addRow("without %s", table)
            << BrokenFile::Altered << QStringList{QStringLiteral("DROP TABLE %1").arg(QLatin1String(table))}
            << QStringList{QStringLiteral("프로그램의 테이블이 없습니다: %1\n").arg(QLatin1String(table)), addTables};
    }
    QTest::newRow("msg_mst without msg")
        << BrokenFile::Altered << QStringList{QStringLiteral("ALTER TABLE msg_mst DROP COLUMN msg")}
        << QStringList{QStringLiteral("프로그램이 쓰는 열이 없습니다: msg_mst.msg\n"), moveAside};
    QTest::newRow("msg_mst without send_no")
        << BrokenFile::Altered
        << QStringList{QStringLiteral("DROP INDEX msg_mst_send_no"),
                       QStringLiteral("ALTER TABLE msg_mst DROP COLUMN send_no")}
        << QStringList{QStringLiteral("프로그램이 쓰는 열이 없습니다: msg_mst.send_no\n"), moveAside};
    QTest::newRow("without a table and a column")
        << BrokenFile::Altered
        << QStringList{QStringLiteral("DROP TABLE imtc_lst"),
                       QStringLiteral("ALTER TABLE cust_mst RENAME COLUMN cust_name TO name")}
        << QStringList{QStringLiteral("프로그램의 테이블이 없습니다: imtc_lst\n"),
                       QStringLiteral("프로그램이 쓰는 열이 없습니다: cust_mst.cust_name\n"), moveAside};
    QTest::newRow("not writable") << BrokenFile::NotWritable << QStringList()
                                  << QStringList{QStringLiteral("이 파일에 쓸 수 없습니다"), moveAside};
}

void TestStartWithoutDatabase::brokenDatabaseFile()
{
    QFETCH(BrokenFile, broken);
    QFETCH(QStringList, statements);
    QFETCH(QStringList, says);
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
    case BrokenFile::Altered:
        QVERIFY(m_env.resetDatabase());
        for (const QString &statement : std::as_const(statements)) {
            QVERIFY(m_env.exec(statement));
        }
        break;
    case BrokenFile::NotWritable:
        // A good database that everyone may read and no one may write.
        QVERIFY(m_env.resetDatabase());
        QVERIFY(QFile::setPermissions(m_env.databaseFile(),
                                      QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther));
        modeHolds.emplace();
        if (QFile probe(m_env.databaseFile()); probe.open(QIODevice::ReadWrite)) {
            QSKIP("this process writes a file whatever its mode");
        }
        break;
    }
    verifyRefused(true);
    const QString text = m_boxes.boxes.first().text;
    for (const QString &part : std::as_const(says)) {
        QVERIFY2(text.contains(part), qPrintable(text));
    }
}

QTEST_MAIN(TestStartWithoutDatabase)
#include "tst_start_without_database.moc"
