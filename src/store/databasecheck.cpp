#include "databasecheck.h"

#include "all_database.h"
#include "datasourcefile.h"
#include "schema.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

using Problem = DatabaseCheck::Problem;

// SQLite's result codes, which the SQLite ODBC driver answers as its native error code.
enum SqliteCode {
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteIoError = 10,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCantOpen = 14,
    SqliteNotADatabase = 26,
};

// A disk with less room than this cannot take SQLite's journal and shared-memory files.
constexpr qint64 kNearlyFullBytes = 1024 * 1024;

// Whether this process, with the rights it holds now, may do what mode says to the path.
bool mayAccess(const QString &path, int mode)
{
    return faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

// Why SQLite could not read or write the file: its own mode, or its folder's, where
// SQLite writes its journal. The folder comes before the file's write permission,
// since a file in a folder that takes no change cannot be moved aside either.
std::optional<Problem> accessProblem(const DatabaseCheck &check)
{
    if (!mayAccess(check.databaseFile, R_OK)) {
        return Problem::Unreadable;
    }
    if (!mayAccess(check.databaseFolder, W_OK | X_OK)) {
        return Problem::FolderNotWritable;
    }
    if (!mayAccess(check.databaseFile, W_OK)) {
        return Problem::NotWritable;
    }
    return std::nullopt;
}

// What a failed statement's code tells of the file, when it tells anything.
std::optional<Problem> failureProblem(const QString &code, const DatabaseCheck &check)
{
    switch (code.toInt()) {
    case SqliteBusy:
    case SqliteLocked:
        return Problem::InUse;
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return Problem::NotADatabase;
    case SqliteFull:
        return Problem::DiskFull;
    case SqliteIoError: {
        // SQLite says no more than an I/O error when it cannot even make its shared-memory file.
        const QStorageInfo disk(check.databaseFolder);
        if (disk.isValid() && disk.bytesAvailable() < kNearlyFullBytes) {
            return Problem::DiskFull;
        }
        return std::nullopt;
    }
    case SqliteReadOnly:
    case SqliteCantOpen:
        return accessProblem(check);
    default:
        return std::nullopt;
    }
}

// Why a database that cannot be read at all fails, from its entry and its file.
DatabaseCheck::Problem fileProblem(const DatabaseCheck &check)
{
    if (!DataSourceFile::declares(check.dataSourceFile, All_DataBase::dataSource())) {
        return Problem::NotRegistered;
    }
    if (check.databaseFile.isEmpty()) {
        return Problem::NoDatabaseFile;
    }
    const QFileInfo info(check.databaseFile);
    if (!info.exists()) {
        return Problem::Missing;
    }
    if (info.isFile() && info.size() == 0) {
        return Problem::Empty;
    }
    QFile file(check.databaseFile);
    if (info.isFile() && !file.open(QIODevice::ReadOnly)) {
        return Problem::Unreadable;
    }
    if (!info.isFile() || file.read(16) != QByteArray("SQLite format 3\0", 16)) {
        return Problem::NotADatabase;
    }
    return Problem::Unusable;
}

// Why a database that reads fails: which tables and columns of the schema it lacks.
DatabaseCheck::Problem partsProblem(All_DataBase &store, DatabaseCheck &check)
{
    for (const Schema::Table &table : Schema::tables()) {
        if (!store.readsColumns(table.name)) {
            check.missingTables << table.name;
            continue;
        }
        if (store.readsColumns(table.name, table.columns)) {
            continue;
        }
        for (const QString &column : table.columns) {
            if (!store.readsColumns(table.name, {column})) {
                check.missingColumns << table.name + QLatin1Char('.') + column;
            }
        }
    }
    const bool missing = !check.missingTables.isEmpty() || !check.missingColumns.isEmpty();
    return missing ? DatabaseCheck::Problem::MissingParts : DatabaseCheck::Problem::Unusable;
}

// Why a database fails that does not read every table and column.
DatabaseCheck::Problem diagnose(All_DataBase &store, DatabaseCheck &check)
{
    const std::optional<int> tables = store.tableCount();
    if (!tables) {
        return fileProblem(check);
    }
    return *tables == 0 ? DatabaseCheck::Problem::Empty : partsProblem(store, check);
}

// One round of the check on the store's connection.
DatabaseCheck probe(All_DataBase &store, const QString &dataSourceFile, bool sqlite)
{
    const QList<Schema::Table> &tables = Schema::tables();
    const bool readsAll =
        !tables.isEmpty() && std::all_of(tables.begin(), tables.end(), [&store](const Schema::Table &table) {
            return store.readsColumns(table.name, table.columns);
        });
    DatabaseCheck check;
    if (readsAll && store.takesWrites()) {
        return check;
    }
    check.dataSourceFile = dataSourceFile;
    check.databaseFile = DataSourceFile::databaseFile(dataSourceFile, All_DataBase::dataSource());
    if (!check.databaseFile.isEmpty()) {
        const QFileInfo file(check.databaseFile);
        const QString real = file.canonicalFilePath();
        check.databaseFolder = QFileInfo(real.isEmpty() ? file.absoluteFilePath() : real).absolutePath();
    }
    const std::optional<Problem> failure =
        sqlite ? failureProblem(store.lastErrorCode(), check) : std::optional<Problem>();
    if (failure) {
        check.problem = *failure;
    } else {
        check.problem = readsAll ? Problem::NotWritable : diagnose(store, check);
    }
    return check;
}

} // namespace

DatabaseCheck DatabaseCheck::run()
{
    const QString dataSourceFile = DataSourceFile::userFile();
    // A lock that another program holds is waited for by each statement of the store,
    // and the check stops at the first statement that fails.
    All_DataBase store;
    return probe(store, dataSourceFile, DataSourceFile::isSqlite(dataSourceFile, All_DataBase::dataSource()));
}
