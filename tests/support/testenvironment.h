#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A private world for one test executable: settings, data and cache folders and the ODBC
// data source "corvdb" all point into a temporary folder, so no test touches the
// user's own files. Create it before the first store or request.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString path() const { return m_dir.path(); }
    QString databaseFile() const;

    // Replaces the database file with a fresh one made from data/corvdb.sql.
    bool resetDatabase();
    // Registers the data source with a database file that is not there.
    void breakDataSource();
    // Registers the data source with a database file that holds these bytes.
    bool replaceDatabaseFile(const QByteArray &content);
    // Leaves the data source out of the ODBC file altogether.
    void removeDataSource();
    QString odbcIni() const;
    // The entry's busy time-out (Timeout=), 5000 ms unless set here; the entry is
    // written again at once.
    void setBusyTimeout(int milliseconds);
    // The entry's Driver=, "SQLite3" unless set here; the entry is written again at once.
    void setDriver(const QString &driver);

    void setSetting(const QString &key, const QVariant &value);

    // Runs one statement on the database file directly (fixtures and checks).
    bool exec(const QString &sql, const QVariantList &values = {}) const;
    // The rows of a query, each row's columns joined by "|".
    QStringList rows(const QString &sql, const QVariantList &values = {}) const;

private:
    void removeDatabaseFile();
    void writeOdbcIni(const QString &databaseFile);

    QTemporaryDir m_dir;
    int m_busyTimeoutMs = 5000;
    QString m_driver = QStringLiteral("SQLite3");
};
