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
#include <sys/stat.h>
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

// SQLite's file header: its first 16 bytes, and where the page size stands in it.
const QByteArray kSqliteMagic("SQLite format 3\0", 16);
constexpr int kHeaderSize = 100;
constexpr int kPageSizeOffset = 16;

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
    // The driver may answer an extended code; its low byte is the primary one.
    switch (code.toInt() & 0xff) {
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
        return Problem::IoError;
    }
    case SqliteReadOnly:
    case SqliteCantOpen:
        return accessProblem(check);
    default:
        return std::nullopt;
    }
}

// Why a database that cannot be read at all fails, from its entry and its file. Only
// an SQLite entry's file is the setup's to make and mend.
DatabaseCheck::Problem fileProblem(const DatabaseCheck &check, bool sqlite)
{
    if (!DataSourceFile::declares(check.dataSourceFile, All_DataBase::dataSource())) {
        return Problem::NotRegistered;
    }
    if (!sqlite) {
        return Problem::Unusable;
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
    const QByteArray start = info.isFile() ? file.read(kSqliteMagic.size()) : QByteArray();
    if (file.error() == QFileDevice::ReadError) {
        return Problem::IoError;
    }
    return start == kSqliteMagic ? Problem::Unusable : Problem::NotADatabase;
}

// Whether a regular file of this size is cut off: shorter than a database's header,
// or not a whole number of the pages its header gives. A file that SQLite would
// first roll back from a journal beside it is left to SQLite, as is one that does
// not read or is no SQLite database at all.
bool cutOff(const QString &path, qint64 size)
{
    if (size == 0 || QFileInfo(path + QStringLiteral("-journal")).size() > 0) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    if (size < kHeaderSize) {
        return true;
    }
    const QByteArray header = file.read(kHeaderSize);
    if (header.size() < kHeaderSize || !header.startsWith(kSqliteMagic)) {
        return false;
    }
    // Big-endian; 1 stands for 65536, which two bytes cannot hold.
    const int field = (uchar(header.at(kPageSizeOffset)) << 8) | uchar(header.at(kPageSizeOffset + 1));
    const qint64 pageSize = field == 1 ? 65536 : field;
    const bool powerOfTwo = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    return !powerOfTwo || size % pageSize != 0;
}

// What stands at the file's path when it is no regular file holding whole pages,
// found without opening anything but a regular file: a pipe or a device may block
// or act on being opened.
std::optional<Problem> pathProblem(DatabaseCheck &check)
{
    const QByteArray path = QFile::encodeName(check.databaseFile);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    check.link = DatabaseCheck::danglingLink(check.databaseFile);
    if (!check.link.isEmpty()) {
        check.linkTarget = QFileInfo(check.link).symLinkTarget();
        return Problem::DanglingLink;
    }
    // Through a link, what it leads to.
    struct stat entry = {};
    if (stat(path.constData(), &entry) != 0) {
        return std::nullopt;
    }
    if (S_ISDIR(entry.st_mode)) {
        return Problem::FolderInPlace;
    }
    if (!S_ISREG(entry.st_mode)) {
        return Problem::NotARegularFile;
    }
    if (cutOff(check.databaseFile, entry.st_size)) {
        return Problem::NotADatabase;
    }
    return std::nullopt;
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
DatabaseCheck::Problem diagnose(All_DataBase &store, DatabaseCheck &check, bool sqlite)
{
    const std::optional<int> tables = store.tableCount();
    if (!tables) {
        return fileProblem(check, sqlite);
    }
    return *tables == 0 ? DatabaseCheck::Problem::Empty : partsProblem(store, check);
}

// Where the check looks: the data-source file, the database file its entry names and
// the folder that file really lies in.
DatabaseCheck located(const QString &dataSourceFile)
{
    DatabaseCheck check;
    check.dataSourceFile = dataSourceFile;
    check.databaseFile = DataSourceFile::databaseFile(dataSourceFile, All_DataBase::dataSource());
    if (!check.databaseFile.isEmpty()) {
        const QFileInfo file(check.databaseFile);
        const QString real = file.canonicalFilePath();
        check.databaseFolder = QFileInfo(real.isEmpty() ? file.absoluteFilePath() : real).absolutePath();
    }
    return check;
}

// One round of the check on the store's connection.
DatabaseCheck probe(All_DataBase &store, const QString &dataSourceFile, bool sqlite)
{
    const QList<Schema::Table> &tables = Schema::tables();
    const bool readsAll =
        !tables.isEmpty() && std::all_of(tables.begin(), tables.end(), [&store](const Schema::Table &table) {
            return store.readsColumns(table.name, table.columns);
        });
    if (readsAll && store.takesWrites()) {
        return DatabaseCheck();
    }
    DatabaseCheck check = located(dataSourceFile);
    const std::optional<Problem> failure =
        sqlite ? failureProblem(store.lastErrorCode(), check) : std::optional<Problem>();
    if (failure) {
        check.problem = *failure;
    } else {
        check.problem = readsAll ? Problem::NotWritable : diagnose(store, check, sqlite);
    }
    return check;
}

// Whether the whole file reads: SQLite calls a file damaged also when the disk fails
// to read a page of it.
bool readsThrough(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return true;
    }
    constexpr qint64 kChunk = 1024 * 1024;
    while (!file.atEnd()) {
        if (file.read(kChunk).isEmpty()) {
            return file.error() != QFileDevice::ReadError;
        }
    }
    return true;
}

// What the check finds, before a damaged file is told from one the disk fails to read.
DatabaseCheck find()
{
    const QString dataSourceFile = DataSourceFile::userFile();
    const bool sqlite = DataSourceFile::isSqlite(dataSourceFile, All_DataBase::dataSource());
    if (sqlite) {
        if (DatabaseCheck check = located(dataSourceFile); const std::optional<Problem> problem = pathProblem(check)) {
            check.problem = *problem;
            return check;
        }
    }
    // A lock that another program holds is waited for by each statement of the store,
    // and the check stops at the first statement that fails.
    All_DataBase store;
    return probe(store, dataSourceFile, sqlite);
}

} // namespace

QString DatabaseCheck::danglingLink(const QString &file)
{
    QString path = file;
    struct stat entry = {};
    while (lstat(QFile::encodeName(path).constData(), &entry) != 0) {
        const QString parent = QFileInfo(path).path();
        if (parent == path) {
            return QString();
        }
        path = parent;
    }
    return S_ISLNK(entry.st_mode) && stat(QFile::encodeName(path).constData(), &entry) != 0 ? path : QString();
}

DatabaseCheck DatabaseCheck::run()
{
    DatabaseCheck check = find();
    if (check.problem == Problem::NotADatabase && !readsThrough(check.databaseFile)) {
        check.problem = Problem::IoError;
    }
    return check;
}
