#include "databasecheck.h"

#include "all_database.h"
#include "datasourcefile.h"
#include "schema.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

// Why a database that cannot be read at all fails, from its entry and its file.
DatabaseCheck::Problem fileProblem(const DatabaseCheck &check)
{
    using Problem = DatabaseCheck::Problem;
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

} // namespace

DatabaseCheck DatabaseCheck::run()
{
    All_DataBase store;
    const QList<Schema::Table> &tables = Schema::tables();
    const bool readsAll =
        !tables.isEmpty() && std::all_of(tables.begin(), tables.end(), [&store](const Schema::Table &table) {
            return store.readsColumns(table.name, table.columns);
        });
    DatabaseCheck check;
    if (readsAll && store.takesWrites()) {
        return check;
    }
    check.dataSourceFile = DataSourceFile::userFile();
    check.databaseFile = DataSourceFile::databaseFile(check.dataSourceFile, All_DataBase::dataSource());
    check.problem = readsAll ? Problem::NotWritable : diagnose(store, check);
    return check;
}
