#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// Another program that holds a database file locked: an sqlite3 shell that runs
// lockStatements (say "BEGIN IMMEDIATE;"), then afterwards, and keeps its
// connection, and with it any lock still held, until the holder goes.
class LockHolder
{
public:
    LockHolder(const QString &databaseFile, const QString &lockStatements, const QString &afterwards = QString());
    ~LockHolder();
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    // Waits until the shell ran lockStatements without an error; false when it failed.
    bool waitUntilHeld();

private:
    QProcess m_shell;
    QByteArray m_output;
};
