/*
 * Gives each test executable its own throwaway folders, settings file, SQLite database and
 * unixODBC data source, all inside one QTemporaryDir that is removed with the object. The
 * constructor points the XDG and ODBCINI variables there, writes default settings and builds the
 * database from the schema. Every later change to the database file, the driver or the busy
 * time-out rewrites the "corvdb" entry of the private odbc.ini at once. A separate direct Qt
 * SQLite connection serves fixtures and checks, and it is closed before the database file is
 * removed.
 */
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QtTest>

#if !defined(CORVELLA_SCHEMA) || !defined(CORVELLA_IMAGES_DIR)
#error "CORVELLA_SCHEMA and CORVELLA_IMAGES_DIR must be defined"
#endif

namespace {

// Name of the Qt SQLite connection that exec() and rows() share; it reads the file directly,
// beside whatever the program opens through ODBC.
const QString kDirectConnection = QStringLiteral("test-direct");

} // namespace

TestEnvironment::TestEnvironment()
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    // The toolkit and the web engine keep shader and page caches there.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
    // unixODBC looks up user data sources in the file named by ODBCINI, so the program finds the
    // entry that writeOdbcIni fills here.
    qputenv("ODBCINI", QFile::encodeName(odbcIni()));
    // setSetting writes config/corvella/corvella.ini, so its folder is made before the first
    // setting.
    QDir().mkpath(m_dir.filePath(QStringLiteral("config/corvella")));
    // Generous enough for a loaded machine; a test of time-outs sets its own short one.
    setSetting(QStringLiteral("net/connect_timeout_ms"), 10000);
    setSetting(QStringLiteral("net/reply_timeout_ms"), 10000);
    setSetting(QStringLiteral("paths/images"), QStringLiteral(CORVELLA_IMAGES_DIR));
    setSetting(QStringLiteral("paths/export"), m_dir.filePath(QStringLiteral("export")));
    // The database file and its ini entry exist before any test runs; a failure here only warns.
    resetDatabase();
}

TestEnvironment::~TestEnvironment()
{
    // exec() and rows() hold their QSqlDatabase handles only as locals, so no copy of the
    // connection is alive when it is dropped.
    QSqlDatabase::removeDatabase(kDirectConnection);
}

QString TestEnvironment::databaseFile() const
{
    return m_dir.filePath(QStringLiteral("corvdb.sqlite"));
}

void TestEnvironment::removeDatabaseFile()
{
    {
        // Looked up without opening; the inner block lets this handle go before the files are
        // removed.
        QSqlDatabase db = QSqlDatabase::database(kDirectConnection, false);
        if (db.isValid()) {
            db.close();
        }
    }
    // The ini entry sets WAL journaling, so -wal and -shm files can sit beside the database; they
    // are removed with it so that the next file starts without them.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(databaseFile() + suffix);
    }
}

bool TestEnvironment::resetDatabase()
{
    removeDatabaseFile();
    // Builds the file with the sqlite3 command-line shell reading the schema on standard input;
    // success means it ended within 30 s with exit code 0.
    QProcess sqlite;
    sqlite.setStandardInputFile(QStringLiteral(CORVELLA_SCHEMA));
    sqlite.start(QStringLiteral("sqlite3"), {databaseFile()});
    const bool ok = sqlite.waitForFinished(30000) && sqlite.exitCode() == 0;
    if (!ok) {
        qWarning("sqlite3 could not create the test database: %s", sqlite.readAllStandardError().constData());
    }
    // Written even when sqlite3 failed, so the entry still names the current file.
    writeOdbcIni(databaseFile());
    return ok;
}

void TestEnvironment::breakDataSource()
{
    // The file goes, not the entry: unixODBC's ini library keeps what it read of the
    // entry for 20 seconds while it stays loaded, as it does in a running program.
    removeDatabaseFile();
    writeOdbcIni(databaseFile());
}

bool TestEnvironment::replaceDatabaseFile(const QByteArray &content)
{
    // Clears the file and its side files and rewrites the entry first, so the bytes below make a
    // new file.
    breakDataSource();
    QFile file(databaseFile());
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

void TestEnvironment::removeDataSource()
{
    QFile ini(odbcIni());
    if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The file keeps one valid section, just not "corvdb", so a lookup of that name finds
        // nothing.
        ini.write("[other]\nDriver=SQLite3\nDatabase=/nonexistent/other.sqlite\n");
    }
}

QString TestEnvironment::odbcIni() const
{
    return m_dir.filePath(QStringLiteral("odbc.ini"));
}

void TestEnvironment::writeOdbcIni(const QString &file)
{
    QFile ini(odbcIni());
    if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // With the defaults the entry reads Driver=SQLite3 and Timeout=5000, with Database= the
        // full path of corvdb.sqlite in the temporary folder.
        ini.write(QStringLiteral("[corvdb]\nDriver=%1\nDatabase=%2\nBigInt=1\nTimeout=%3\n"
                                 "JournalMode=WAL\nSyncPragma=NORMAL\nNoCreat=1\n")
                      .arg(m_driver, file, QString::number(m_busyTimeoutMs))
                      .toUtf8());
    }
}

void TestEnvironment::setBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs = milliseconds;
    writeOdbcIni(databaseFile());
}

void TestEnvironment::setDriver(const QString &driver)
{
    m_driver = driver;
    writeOdbcIni(databaseFile());
}

void TestEnvironment::setSetting(const QString &key, const QVariant &value)
{
    // Opened on each call; QSettings writes the value out when it goes out of scope at the end of
    // this function.
    QSettings settings(m_dir.filePath(QStringLiteral("config/corvella/corvella.ini")), QSettings::IniFormat);
    settings.setValue(key, value);
}

bool TestEnvironment::exec(const QString &sql, const QVariantList &values) const
{
    QSqlDatabase db = QSqlDatabase::database(kDirectConnection, false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kDirectConnection);
    }
    // Set on every call; it takes effect only when the connection is opened again, which
    // removeDatabaseFile forces by closing it.
    db.setDatabaseName(databaseFile());
    // The connection stays open between calls, so a run of fixtures opens the file only once.
    if (!db.isOpen() && !db.open()) {
        qWarning("cannot open %s", qPrintable(databaseFile()));
        return false;
    }
    QSqlQuery query(db);
    query.prepare(sql);
    // Values bind in order to the statement's ? placeholders.
    for (const QVariant &value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

QStringList TestEnvironment::rows(const QString &sql, const QVariantList &values) const
{
    QStringList result;
    // A trivial statement through exec() makes sure the direct connection exists and is open
    // before it is fetched by name below.
    if (!exec(QStringLiteral("SELECT 1"))) {
        return result;
    }
    QSqlQuery query(QSqlDatabase::database(kDirectConnection));
    query.prepare(sql);
    for (const QVariant &value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return result;
    }
    while (query.next()) {
        QStringList columns;
        for (int i = 0; i < query.record().count(); ++i) {
            // A row (7, NULL, 'x') becomes "7|<null>|x"; every other value goes through
            // toString().
            columns << (query.value(i).isNull() ? QStringLiteral("<null>") : query.value(i).toString());
        }
        result << columns.join(QLatin1Char('|'));
    }
    return result;
}
