#pragma once

#include <QString>
#include <QStringList>

// What the start-up check found of the local database: whether the program can keep
// its record there, and if not, why. Without it nothing sent or charged would be
// recorded, so the program does not start on a database that fails the check.
struct DatabaseCheck
{
    enum class Problem {
        None,
        NotRegistered,  // the data-source file holds no entry for the data source
        NoDatabaseFile, // the entry names no database file
        Missing,
        DanglingLink,    // a symbolic link whose target is not there
        FolderInPlace,   // a folder stands where the file should be
        NotARegularFile, // a named pipe, a device or a socket
        Empty,           // no bytes, or a database without any table
        NotADatabase,    // or a damaged one
        Unreadable,
        NotWritable,
        FolderNotWritable, // the folder SQLite keeps its journal in, beside the file
        InUse,             // another program holds it locked
        DiskFull,
        IoError,      // reading or writing failed: a fault of the disk or its file system
        MissingParts, // some of the program's tables or columns are not there
        Unusable,     // none of the above, yet it cannot be read
    };

    Problem problem = Problem::None;
    QString dataSourceFile; // the file the driver manager reads the user's data sources from
    QString databaseFile;   // the file the entry names; empty when there is none
    QString databaseFolder; // the folder the file really lies in, links followed
    QString link;           // a link whose target is missing: the file itself or a folder on its way
    QString linkTarget;     // that link's target
    QStringList missingTables;
    QStringList missingColumns; // "table.column"

    // The link that leads nowhere on the way to file, the file itself included: the
    // nearest one, above which everything is there; empty when there is none.
    static QString danglingLink(const QString &file);

    // For an SQLite entry, first looks at what stands at the file's path, opening
    // nothing but a regular file, and whether that file is cut off. Then opens the
    // data source and proves every table and column of the program's schema, one
    // statement per table that reads no row, and that the file takes a write. Only
    // when that fails does it look further for the reason. A lock that another
    // program holds is waited for as long as the entry's busy time-out, once in all.
    static DatabaseCheck run();
};
