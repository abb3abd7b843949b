#include "databasecheck.h"
#include "datasourcefile.h"
#include "lockholder.h"
#include "schema.h"
#include "testenvironment.h"

#include <QScopeGuard>
#include <QtTest>

// The start-up check against real database files: that what it proves is every table
// and column of the schema, as SQLite itself reads the schema, and that proving it
// leaves the file as it was. The start-up's box for each case is in
// tst_start_without_database.
class TestDatabaseCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void schemaIsWhatSqliteReads();
    void sqliteEntries_data();
    void sqliteEntries();
    void linksThatLeadNowhere_data();
    void linksThatLeadNowhere();
    void goodDatabasePassesUnchanged_data();
    void goodDatabasePassesUnchanged();
    void namesEveryMissingPart_data();
    void namesEveryMissingPart();
    void waitsOutABriefLock_data();
    void waitsOutABriefLock();

private:
    // Each table of the schema with its columns in order, as SQLite reads the file
    // that setup creates.
    QList<Schema::Table> sqliteTables() const;

    TestEnvironment m_env;
    // The database file as setup creates it, put back before each case.
    QByteArray m_fresh;
};

void TestDatabaseCheck::initTestCase()
{
    QVERIFY(m_env.resetDatabase());
    QFile file(m_env.databaseFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_fresh = file.readAll();
}

void TestDatabaseCheck::init()
{
    QVERIFY(m_env.replaceDatabaseFile(m_fresh));
}

QList<Schema::Table> TestDatabaseCheck::sqliteTables() const
{
    QList<Schema::Table> tables;
    const QStringList rows = m_env.rows(QStringLiteral(
        "SELECT m.name, c.name FROM sqlite_master m JOIN pragma_table_info(m.name) c WHERE m.type = 'table' "
        "ORDER BY m.rowid, c.cid"));
    for (const QString &row : rows) {
        const QString table = row.section(QLatin1Char('|'), 0, 0);
        if (tables.isEmpty() || tables.last().name != table) {
            tables << Schema::Table{table, {}};
        }
        tables.last().columns << row.section(QLatin1Char('|'), 1);
    }
    return tables;
}

void TestDatabaseCheck::schemaIsWhatSqliteReads()
{
    QVERIFY(!sqliteTables().isEmpty());
    QCOMPARE(Schema::tables(), sqliteTables());
}

void TestDatabaseCheck::sqliteEntries_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("sqlite");
    QTest::newRow("name") << QStringLiteral("SQLite3") << true;
    QTest::newRow("name, other case, blanks") << QStringLiteral(" sqlite3 ") << true;
    QTest::newRow("library's path") << QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so") << true;
    QTest::newRow("versioned library") << QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc-0.9998.so")
                                       << true;
    QTest::newRow("SQLite 2 driver's name") << QStringLiteral("SQLite") << false;
    QTest::newRow("SQLite 2 driver's library")
        << QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqliteodbc.so") << false;
    QTest::newRow("library's name inside another") << QStringLiteral("/opt/libsqlite3odbc.so.bak") << false;
    QTest::newRow("another driver") << QStringLiteral("PostgreSQL Unicode") << false;
    QTest::newRow("none") << QString() << false;
}

// The one rule of which entries are SQLite entries, whose file the check looks at
// and the setup makes and mends; tools/setup.sh applies the same.
void TestDatabaseCheck::sqliteEntries()
{
    QFETCH(QString, driver);
    QFETCH(bool, sqlite);
    QCOMPARE(DataSourceFile::isSqliteDriver(driver), sqlite);
}

void TestDatabaseCheck::linksThatLeadNowhere_data()
{
    // Paths below a folder of the test's own; the link found, relative to it too.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("link");

    QTest::newRow("the file, into a missing folder") << QStringLiteral("to-gone") << QStringLiteral("to-gone");
    QTest::newRow("its folder") << QStringLiteral("gone-folder/corvdb.sqlite") << QStringLiteral("gone-folder");
    QTest::newRow("a folder further up") << QStringLiteral("gone-folder/sub/corvdb.sqlite")
                                         << QStringLiteral("gone-folder");
    QTest::newRow("a folder through a link that leads somewhere")
        << QStringLiteral("there/gone-folder/corvdb.sqlite") << QStringLiteral("there/gone-folder");
    QTest::newRow("a file that is only missing") << QStringLiteral("real/corvdb.sqlite") << QString();
    QTest::newRow("a missing folder") << QStringLiteral("real/new/corvdb.sqlite") << QString();
    QTest::newRow("a link to a file that is there") << QStringLiteral("to-file") << QString();
}

// The setup makes a missing file and its folders; through a link that leads nowhere it
// cannot, so that link is named, wherever on the way it stands.
void TestDatabaseCheck::linksThatLeadNowhere()
{
    QFETCH(QString, file);
    QFETCH(QString, link);
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    QVERIFY(QDir().mkdir(root + QStringLiteral("real")));
    QVERIFY(QFile(root + QStringLiteral("real/file")).open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(root + QStringLiteral("real/file"), root + QStringLiteral("to-file")));
    QVERIFY(QFile::link(root + QStringLiteral("gone/corvdb.sqlite"), root + QStringLiteral("to-gone")));
    QVERIFY(QFile::link(root + QStringLiteral("gone"), root + QStringLiteral("gone-folder")));
    QVERIFY(QFile::link(root + QStringLiteral("real"), root + QStringLiteral("there")));
    QVERIFY(QFile::link(root + QStringLiteral("gone"), root + QStringLiteral("real/gone-folder")));

    QCOMPARE(DatabaseCheck::danglingLink(root + file), link.isEmpty() ? QString() : root + link);
}

void TestDatabaseCheck::goodDatabasePassesUnchanged_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("pageSize");
    QTest::newRow("driver by its name") << QStringLiteral("SQLite3") << 4096;
    QTest::newRow("driver by its library's path")
        << QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so") << 4096;
    // The header gives the largest page size as 1.
    QTest::newRow("pages of 64 KiB") << QStringLiteral("SQLite3") << 65536;
}

void TestDatabaseCheck::goodDatabasePassesUnchanged()
{
    QFETCH(QString, driver);
    QFETCH(int, pageSize);
    QVERIFY(m_env.exec(QStringLiteral("PRAGMA page_size=%1").arg(pageSize)));
    QVERIFY(m_env.exec(QStringLiteral("VACUUM")));
    QCOMPARE(m_env.rows(QStringLiteral("PRAGMA page_size")), QStringList{QString::number(pageSize)});
    m_env.setDriver(driver);
    const auto byName = qScopeGuard([this] { m_env.setDriver(QStringLiteral("SQLite3")); });
    const QString everyRow = QStringLiteral("SELECT update_date, seq_no FROM ver_mst");
    const QStringList before = m_env.rows(everyRow);
    QVERIFY(!before.isEmpty());

    const DatabaseCheck check = DatabaseCheck::run();
    QCOMPARE(check.problem, DatabaseCheck::Problem::None);
    QVERIFY(check.missingTables.isEmpty() && check.missingColumns.isEmpty());
    // The write that proved the file writable was rolled back.
    QCOMPARE(m_env.rows(everyRow), before);
}

void TestDatabaseCheck::namesEveryMissingPart_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("missingTables");
    QTest::addColumn<QStringList>("missingColumns");
    QVERIFY(m_env.replaceDatabaseFile(m_fresh));
    for (const Schema::Table &table : sqliteTables()) {
        QTest::addRow("without %s", qPrintable(table.name))
            << QStringLiteral("DROP TABLE %1").arg(table.name) << QStringList{table.name} << QStringList();
        for (const QString &column : table.columns) {
            QTest::addRow("without %s.%s", qPrintable(table.name), qPrintable(column))
                << QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO renamed_%2").arg(table.name, column)
                << QStringList() << QStringList{table.name + QLatin1Char('.') + column};
        }
    }
}

void TestDatabaseCheck::namesEveryMissingPart()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, missingTables);
    QFETCH(QStringList, missingColumns);
    QVERIFY(m_env.exec(statement));

    const DatabaseCheck check = DatabaseCheck::run();
    QCOMPARE(check.problem, DatabaseCheck::Problem::MissingParts);
    QCOMPARE(check.missingTables, missingTables);
    QCOMPARE(check.missingColumns, missingColumns);
    QCOMPARE(check.databaseFile, m_env.databaseFile());
}

void TestDatabaseCheck::waitsOutABriefLock_data()
{
    QTest::addColumn<QString>("lock");
    QTest::newRow("write lock") << QStringLiteral("BEGIN IMMEDIATE;");
    QTest::newRow("exclusive lock") << QStringLiteral("BEGIN EXCLUSIVE;");
}

// Another program that lets go of its lock well within the busy time-out, as a
// second client does after writing a send's rows, holds no start back.
void TestDatabaseCheck::waitsOutABriefLock()
{
    QFETCH(QString, lock);
    LockHolder holder(m_env.databaseFile(), lock, QStringLiteral(".system sleep 1.5\nROLLBACK;"));
    QVERIFY(holder.waitUntilHeld());

    QCOMPARE(DatabaseCheck::run().problem, DatabaseCheck::Problem::None);
}

QTEST_GUILESS_MAIN(TestDatabaseCheck)
#include "tst_database_check.moc"
