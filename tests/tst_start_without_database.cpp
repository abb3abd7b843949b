#include "fakeaccountserver.h"
#include "lockholder.h"
#include "login_form.h"
#include "recorders.h"
#include "testenvironment.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <linux/capability.h>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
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

// Short, so that the rows with a lock stay quick.
constexpr int kBusyTimeoutMs = 1500;

// Runs statements on a database file in an sqlite3 shell of its own, which leaves
// no connection open behind it.
bool runSqlite(const QString &file, const QStringList &statements)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-init"),
                                            QStringLiteral("/dev/null"), file});
    shell.write(statements.join(QLatin1Char('\n')).toUtf8() + '\n');
    shell.closeWriteChannel();
    const bool ran = shell.waitForFinished(30000) && shell.exitCode() == 0;
    if (!ran) {
        qWarning("sqlite3: %s", shell.readAllStandardError().constData());
    }
    return ran;
}

// Fills the file system that holds folder until it takes no more.
void fill(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly)) {
        return;
    }
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

// The milliseconds this thread asked to sleep for so far, as the interposer that
// CTest preloads counts them; nullopt without it.
std::optional<qint64> threadSleptMs()
{
    using Counter = long long (*)();
    const auto counter = reinterpret_cast<Counter>(dlsym(RTLD_DEFAULT, "corvella_thread_slept_ms"));
    return counter ? std::optional<qint64>(counter()) : std::nullopt;
}

// The SQLite 3 ODBC driver's library, as a hand-written entry names it.
const QString kSqliteDriverLibrary = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");

} // namespace

// Start-up without a usable local database. The ODBC driver manager keeps what it
// once read of the data-source file for a while, so the start-up without the data
// source and the broken files run in processes of their own (see CMakeLists.txt).
// A good start-up is in the sign-in test.
class TestStartWithoutDatabase : public QObject
{
    Q_OBJECT

public:
    enum class BrokenFile {
        Missing,
        Empty,
        NotADatabase,
        TruncatedToHalf,
        TruncatedTo50Bytes,
        CutWithinAPage,
        NamedPipe,
        FolderInPlace,
        LinkToMissingFolder,
        ReadsFail,
        ReadsFailPastTheFirstPage,
        Unreadable,
        WithoutTables,
        Altered,
        NotWritable,
        FolderNotWritable,
        Locked,
        DiskFull,
    };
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
    // Where the dangling link points: a file in a folder that is not there.
    QString missingTarget() const { return m_env.path() + QStringLiteral("/gone/corvdb.sqlite"); }

    TestEnvironment m_env;
    FakeAccountServer m_server;
    RecordingBoxes m_boxes;
    RecordingExit m_exit;
};

void TestStartWithoutDatabase::initTestCase()
{
    QVERIFY(m_server.port() != 0);
    m_env.setSetting(QStringLiteral("account/port"), m_server.port());
    m_env.setBusyTimeout(kBusyTimeoutMs);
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
    // For an altered database: the statements that alter a good one; for a locked
    // one: those another program holds its lock with; else: those that make the
    // file as the case wants it (its journal mode) before it is broken.
    QTest::addColumn<QStringList>("statements");
    // What the box says of the case and what to do, and what it must not say.
    QTest::addColumn<QStringList>("says");
    QTest::addColumn<QStringList>("neverSays");
    // The entry's Driver= when not the driver's name.
    QTest::addColumn<QString>("driver");
    const QString create = QStringLiteral("tools/setup.sh를 실행하면 새로 만듭니다");
    const QString moveAside = QStringLiteral("다른 곳으로 옮긴 뒤 tools/setup.sh를 다시 실행");
    const QString addTables = QStringLiteral("빠진 테이블을 추가합니다(있는 데이터는 그대로 둡니다)");
    const QString damaged = QStringLiteral("데이터베이스가 아니거나 손상되었습니다");
    const QStringList wal{QStringLiteral("PRAGMA journal_mode=WAL;")};
    QTest::newRow("missing file") << BrokenFile::Missing << QStringList()
                                  << QStringList{QStringLiteral("데이터베이스 파일이 없습니다"), create}
                                  << QStringList() << QString();
    QTest::newRow("empty file") << BrokenFile::Empty << QStringList()
                                << QStringList{QStringLiteral("데이터베이스 파일이 비어 있습니다"), create}
                                << QStringList() << QString();
    QTest::newRow("not a database") << BrokenFile::NotADatabase << QStringList() << QStringList{damaged, moveAside}
                                    << QStringList() << QString();
    QTest::newRow("cut to half its size") << BrokenFile::TruncatedToHalf << QStringList()
                                          << QStringList{damaged, moveAside} << QStringList() << QString();
    QTest::newRow("cut to 50 bytes") << BrokenFile::TruncatedTo50Bytes << QStringList()
                                     << QStringList{damaged, moveAside} << QStringList() << QString();
    // A cut that leaves the last page in part: the file is no whole number of its pages.
    QTest::newRow("cut by 1000 bytes, within a page")
        << BrokenFile::CutWithinAPage << QStringList() << QStringList{damaged, moveAside} << QStringList() << QString();
    // The header gives the largest page size as 1.
    QTest::newRow("cut by 1000 bytes, within a page of 64 KiB")
        << BrokenFile::CutWithinAPage
        << QStringList{QStringLiteral("PRAGMA page_size=65536;"), QStringLiteral("VACUUM;")}
        << QStringList{damaged, moveAside} << QStringList() << QString();
    // What is no regular file is named for what it is, and never opened.
    QTest::newRow("named pipe") << BrokenFile::NamedPipe << QStringList()
                                << QStringList{QStringLiteral("일반 파일이 아닌 것(이름 있는 파이프나 장치 파일 등)이 "
                                                              "있습니다"),
                                               moveAside}
                                << QStringList{damaged} << QString();
    QTest::newRow("folder in the file's place")
        << BrokenFile::FolderInPlace << QStringList()
        << QStringList{QStringLiteral("데이터베이스 파일이 있어야 할 자리에 폴더가 있습니다"), moveAside}
        << QStringList{damaged, QStringLiteral("쓸 수 없습니다")} << QString();
    QTest::newRow("link into a missing folder")
        << BrokenFile::LinkToMissingFolder << QStringList()
        << QStringList{QStringLiteral("심볼릭 링크인데, 그 링크가 가리키는 %1이(가) 없습니다").arg(missingTarget()),
                       QStringLiteral("링크를 지운 뒤 tools/setup.sh를 다시 실행하면 새로 만듭니다")}
        << QStringList{QStringLiteral("데이터베이스 파일이 없습니다"), QStringLiteral("권한")} << QString();
    // A disk that fails a read, with room to spare, is neither a full disk nor a matter
    // of rights: whether SQLite cannot even connect or fails only past the first page.
    const QStringList ioError{QStringLiteral("입출력 오류가 났습니다(디스크나 파일 시스템의 고장입니다)"),
                              QStringLiteral("디스크와 파일 시스템을 점검한 뒤 다시 시작하세요")};
    const QStringList notIoError{moveAside, damaged, QStringLiteral("권한"), QStringLiteral("가득 찼습니다")};
    QTest::newRow("reads fail") << BrokenFile::ReadsFail << QStringList() << ioError << notIoError << QString();
    QTest::newRow("reads fail past the first page")
        << BrokenFile::ReadsFailPastTheFirstPage << QStringList() << ioError << notIoError << QString();
    // An entry that names the driver by its library is checked as one that names it by its name.
    QTest::newRow("driver by its library's path, file missing")
        << BrokenFile::Missing << QStringList() << QStringList{QStringLiteral("데이터베이스 파일이 없습니다"), create}
        << QStringList() << kSqliteDriverLibrary;
    QTest::newRow("driver by its library's path, cut within a page")
        << BrokenFile::CutWithinAPage << QStringList() << QStringList{damaged, moveAside} << QStringList()
        << kSqliteDriverLibrary;
    QTest::newRow("unreadable file") << BrokenFile::Unreadable << QStringList()
                                     << QStringList{QStringLiteral("이 파일을 읽을 수 없습니다"), moveAside}
                                     << QStringList() << QString();
    QTest::newRow("without the program's tables")
        << BrokenFile::WithoutTables << QStringList()
        << QStringList{QStringLiteral("프로그램의 테이블이 없습니다: user_mst, grp_mst, cust_mst, cust_grp_lst, "
                                      "memo_mst, code_mst, msg_mst, imtc_mst, imtc_lst, ver_mst"),
                       addTables}
        << QStringList() << QString();
    for (const char *table : {"msg_mst", "code_mst", "memo_mst"}) {
        QTest::addRow("without %s", table)
            << BrokenFile::Altered << QStringList{QStringLiteral("DROP TABLE %1").arg(QLatin1String(table))}
            << QStringList{QStringLiteral("프로그램의 테이블이 없습니다: %1\n").arg(QLatin1String(table)), addTables}
            << QStringList() << QString();
    }
    QTest::newRow("msg_mst without msg") << BrokenFile::Altered
                                         << QStringList{QStringLiteral("ALTER TABLE msg_mst DROP COLUMN msg")}
                                         << QStringList{QStringLiteral("프로그램이 쓰는 열이 없습니다: msg_mst.msg\n"),
                                                        moveAside}
                                         << QStringList() << QString();
    QTest::newRow("msg_mst without send_no")
        << BrokenFile::Altered
        << QStringList{QStringLiteral("DROP INDEX msg_mst_send_no"),
                       QStringLiteral("ALTER TABLE msg_mst DROP COLUMN send_no")}
        << QStringList{QStringLiteral("프로그램이 쓰는 열이 없습니다: msg_mst.send_no\n"), moveAside} << QStringList()
        << QString();
    QTest::newRow("without a table and a column")
        << BrokenFile::Altered
        << QStringList{QStringLiteral("DROP TABLE imtc_lst"),
                       QStringLiteral("ALTER TABLE cust_mst RENAME COLUMN cust_name TO name")}
        << QStringList{QStringLiteral("프로그램의 테이블이 없습니다: imtc_lst\n"),
                       QStringLiteral("프로그램이 쓰는 열이 없습니다: cust_mst.cust_name\n"), moveAside}
        << QStringList() << QString();
    QTest::newRow("not writable") << BrokenFile::NotWritable << QStringList()
                                  << QStringList{QStringLiteral("이 파일에 쓸 수 없습니다"), moveAside} << QStringList()
                                  << QString();
    // SQLite writes its journal beside the file: the folder is named, and moving the
    // file aside is no advice where the folder takes no change.
    const QStringList folderSays{QStringLiteral("이 파일이 있는 폴더에 쓸 수 없습니다"),
                                 QFileInfo(m_env.path()).canonicalFilePath(),
                                 QStringLiteral("이 폴더에 쓰기 권한을 준 뒤 다시 시작하세요")};
    QTest::newRow("folder not writable") << BrokenFile::FolderNotWritable << QStringList() << folderSays
                                         << QStringList{moveAside} << QString();
    QTest::newRow("folder not writable, WAL")
        << BrokenFile::FolderNotWritable << wal << folderSays << QStringList{moveAside} << QString();
    // A healthy file that another program holds locked is in use, not broken.
    const QStringList inUse{QStringLiteral("다른 프로그램이 이 파일을 사용하고 있습니다"),
                            QStringLiteral("그 프로그램을 닫은 뒤 다시 시작하세요")};
    const QStringList notBroken{moveAside, damaged, QStringLiteral("권한")};
    QTest::newRow("write lock of another program")
        << BrokenFile::Locked << QStringList{QStringLiteral("BEGIN IMMEDIATE;")} << inUse << notBroken << QString();
    QTest::newRow("exclusive lock of another program")
        << BrokenFile::Locked << QStringList{QStringLiteral("BEGIN EXCLUSIVE;")} << inUse << notBroken << QString();
    QTest::newRow("write lock of another program, WAL")
        << BrokenFile::Locked << wal + QStringList{QStringLiteral("BEGIN IMMEDIATE;")} << inUse << notBroken
        << QString();
    QTest::newRow("exclusive lock of another program, WAL")
        << BrokenFile::Locked
        << wal + QStringList{QStringLiteral("PRAGMA locking_mode=EXCLUSIVE;"), QStringLiteral("BEGIN EXCLUSIVE;")}
        << inUse << notBroken << QString();
    const QStringList full{QStringLiteral("디스크가 가득 찼습니다"), QStringLiteral("공간을 비운 뒤 다시 시작하세요")};
    QTest::newRow("full disk") << BrokenFile::DiskFull << QStringList() << full
                               << QStringList{moveAside, QStringLiteral("권한")} << QString();
    QTest::newRow("full disk, WAL") << BrokenFile::DiskFull << wal << full
                                    << QStringList{moveAside, QStringLiteral("권한")} << QString();
}

void TestStartWithoutDatabase::brokenDatabaseFile()
{
    QFETCH(BrokenFile, broken);
    QFETCH(QStringList, statements);
    QFETCH(QStringList, says);
    QFETCH(QStringList, neverSays);
    QFETCH(QString, driver);
    m_env.setDriver(driver.isEmpty() ? QStringLiteral("SQLite3") : driver);
    std::optional<FileModeHolds> modeHolds;
    std::optional<LockHolder> lockHolder;
    // Puts back what the case changed outside the database file, however it ends.
    std::function<void()> undo;
    const auto undoAtEnd = qScopeGuard([&undo] {
        if (undo) {
            undo();
        }
    });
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
    case BrokenFile::TruncatedToHalf:
    case BrokenFile::TruncatedTo50Bytes: {
        // The start of a good database, its header whole, the rest cut off.
        QVERIFY(m_env.resetDatabase());
        const QString file = m_env.databaseFile();
        QVERIFY(QFile::resize(file, broken == BrokenFile::TruncatedToHalf ? QFileInfo(file).size() / 2 : 50));
        break;
    }
    case BrokenFile::CutWithinAPage: {
        QVERIFY(m_env.resetDatabase());
        const QString file = m_env.databaseFile();
        QVERIFY(runSqlite(file, statements));
        QVERIFY(QFile::resize(file, QFileInfo(file).size() - 1000));
        break;
    }
    case BrokenFile::NamedPipe:
        m_env.breakDataSource();
        QCOMPARE(mkfifo(QFile::encodeName(m_env.databaseFile()).constData(), 0600), 0);
        break;
    case BrokenFile::FolderInPlace: {
        m_env.breakDataSource();
        const QString folder = m_env.databaseFile();
        QVERIFY(QDir().mkdir(folder));
        undo = [folder] { QDir().rmdir(folder); };
        break;
    }
    case BrokenFile::LinkToMissingFolder:
        m_env.breakDataSource();
        QVERIFY(QFile::link(missingTarget(), m_env.databaseFile()));
        break;
    case BrokenFile::ReadsFail:
    case BrokenFile::ReadsFailPastTheFirstPage: {
        // A good database on a disk that fails every read of it, or of all but its first page.
        QVERIFY(m_env.resetDatabase());
        if (!threadSleptMs()) {
            QSKIP("without the interposer that CTest preloads no read can be made to fail");
        }
        qputenv("CORVELLA_FAIL_READS", QFile::encodeName(QFileInfo(m_env.databaseFile()).canonicalFilePath()));
        qputenv("CORVELLA_FAIL_READS_FROM", broken == BrokenFile::ReadsFail ? "0" : "4096");
        undo = [] {
            qunsetenv("CORVELLA_FAIL_READS");
            qunsetenv("CORVELLA_FAIL_READS_FROM");
        };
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
    case BrokenFile::FolderNotWritable: {
        // A good database that may be written, in a folder that may not.
        QVERIFY(m_env.resetDatabase());
        QVERIFY(runSqlite(m_env.databaseFile(), statements));
        const QString folder = m_env.path();
        const QFile::Permissions mode = QFileInfo(folder).permissions();
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser));
        undo = [folder, mode] { QFile::setPermissions(folder, mode); };
        modeHolds.emplace();
        if (QFile probe(folder + QStringLiteral("/probe")); probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("this process writes in a folder whatever its mode");
        }
        break;
    }
    case BrokenFile::Locked:
        QVERIFY(m_env.resetDatabase());
        lockHolder.emplace(m_env.databaseFile(), statements.join(QLatin1Char('\n')));
        QVERIFY(lockHolder->waitUntilHeld());
        break;
    case BrokenFile::DiskFull: {
        // A good database, reached through a link, on a small file system that is full.
        const QString disk = m_env.path() + QStringLiteral("/small-disk");
        QVERIFY(QDir().mkpath(disk));
        const QByteArray mountPoint = QFile::encodeName(disk);
        if (mount("tmpfs", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=2m") != 0) {
            QSKIP(qPrintable(QStringLiteral("no file system can be mounted here: ") +
                             QString::fromLocal8Bit(strerror(errno))));
        }
        undo = [mountPoint] { umount2(mountPoint.constData(), MNT_DETACH); };
        QVERIFY(m_env.resetDatabase());
        const QString file = disk + QStringLiteral("/corvdb.sqlite");
        QVERIFY(QFile::rename(m_env.databaseFile(), file));
        QVERIFY(QFile::link(file, m_env.databaseFile()));
        QVERIFY(runSqlite(file, statements));
        fill(disk);
        break;
    }
    }
    const std::optional<qint64> sleptBefore = threadSleptMs();
    verifyRefused(true);
    const QString text = m_boxes.boxes.first().text;
    for (const QString &part : std::as_const(says)) {
        QVERIFY2(text.contains(part), qPrintable(text));
    }
    for (const QString &part : std::as_const(neverSays)) {
        QVERIFY2(!text.contains(part), qPrintable(text));
    }
    if (broken == BrokenFile::Locked) {
        // The lock is waited for once, not once for each statement that meets it. The
        // waiting itself is measured, not the start-up that a loaded machine slows.
        QVERIFY2(sleptBefore, "the interposer that counts the waits is not preloaded");
        const qint64 waited = *threadSleptMs() - *sleptBefore;
        QVERIFY2(waited < 2 * kBusyTimeoutMs, qPrintable(QString::number(waited)));
    }
}

QTEST_MAIN(TestStartWithoutDatabase)
#include "tst_start_without_database.moc"
