#pragma once

#include "requestwait.h"

#include <QElapsedTimer>
#include <QString>

#include <optional>

// Another program's lock on an SQLite database file is waited for here, not in the
// driver. The driver blocks the whole wait and, as it runs a statement that failed on
// a lock once more, waits twice its time-out. So every connection to an SQLite entry
// has the driver give up after a short round, and a statement that met a lock is run
// again, the windows painting in between (the request host's slices), until the
// entry's busy time-out has passed since its first try: once in all.
class LockWait
{
public:
    // What a connection adds to the data source's name: a short round for an SQLite entry.
    static QString connectionAttributes();
    // The entry's busy time-out for an SQLite entry; 0 for another, whose driver waits itself.
    static int busyTimeoutMs();
    // Whether a driver's native error code is SQLite's "busy" or "locked".
    static bool isLock(const QString &nativeCode);

    // Starts the clock of one statement's tries, and keeps the driver's warnings of each
    // round that meets the lock off standard error while they last.
    LockWait();
    ~LockWait();
    LockWait(const LockWait &) = delete;
    LockWait &operator=(const LockWait &) = delete;
    // After a failed try with that code: true when it met another program's lock and
    // the time-out leaves room for one more round, which is then due at once.
    bool again(const QString &nativeCode);

private:
    QtMessageHandler m_passOn = nullptr;
    QElapsedTimer m_sinceFirst;
    qint64 m_tryStartMs = 0;
    // Read when the first lock is met; -1 before, 0 for an entry whose driver waits itself.
    int m_timeoutMs = -1;
    std::optional<RequestWait::Scope> m_scope;
    std::optional<RequestWait::Slices> m_slices;
};
