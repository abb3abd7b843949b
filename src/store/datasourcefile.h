#pragma once

#include <QString>

// Where the ODBC driver manager keeps the user's data sources, as unixODBC finds
// it: $ODBCINI when set and not empty, else ".odbc.ini" in the home folder of the account the
// process runs as (from the account database; $HOME plays no part).
namespace DataSourceFile {

QString userFile();
// Whether the file holds a section for the data source (names compared without case).
bool declares(const QString &file, const QString &dataSource);
// The database file that the data source's entry names (its "Database" key, read as
// the driver manager reads keys: without case, blanks around trimmed); empty when the
// file holds no such entry or the entry names none.
QString databaseFile(const QString &file, const QString &dataSource);
// The value of any key of the data source's entry, read the same way; empty when the
// file holds no such entry or the entry no such key.
QString value(const QString &file, const QString &dataSource, const QString &key);
// Whether an entry with this Driver= value reaches SQLite: the driver's name "SQLite3",
// or the path of the SQLite 3 ODBC driver's library. The setup script follows the same rule.
bool isSqliteDriver(const QString &driver);
// Whether the data source's entry names the SQLite driver, by that rule.
bool isSqlite(const QString &file, const QString &dataSource);
// How long the SQLite driver waits for another program's lock on the entry's file, in
// milliseconds: its Timeout key, or the driver's own default when it names none.
int busyTimeoutMs(const QString &file, const QString &dataSource);

} // namespace DataSourceFile
