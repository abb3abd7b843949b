/*
 * Starts an sqlite3 shell on the database and feeds it the lock statements, then a marker printed
 * through .system, then the follow-up statements. The test waits until the marker appears on
 * standard output. The destructor closes the shell's input so the shell ends and releases the
 * lock.
 */
#include "lockholder.h"

#include <QDeadlineTimer>

namespace {

// A child of the shell prints this through .system, so it reaches stdout as soon as the statements
// before it have run. -bail stops the shell before the marker if a statement fails.
const QByteArray kHeld = QByteArrayLiteral("lock held\n");

} // namespace

LockHolder::LockHolder(const QString &databaseFile, const QString &lockStatements, const QString &afterwards)
{
    m_shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"),
                                              QStringLiteral("-init"), QStringLiteral("/dev/null"), databaseFile});
    // The shell's own output waits in its buffer, a command's is written at once.
    m_shell.write(lockStatements.toUtf8() + "\n.system printf 'lock held\\n'\n" + afterwards.toUtf8() + '\n');
}

LockHolder::~LockHolder()
{
    m_shell.closeWriteChannel();
    // Closing stdin lets the shell finish its remaining input and exit. A shell still running
    // after ten seconds is killed so the test cannot hang.
    if (!m_shell.waitForFinished(10000)) {
        m_shell.kill();
        m_shell.waitForFinished();
    }
}

bool LockHolder::waitUntilHeld()
{
    const QDeadlineTimer deadline(10000);
    while (!m_output.contains(kHeld)) {
        if (m_shell.state() == QProcess::NotRunning || deadline.hasExpired()) {
            qWarning("sqlite3 did not take the lock: %s", m_shell.readAllStandardError().constData());
            return false;
        }
        m_shell.waitForReadyRead(int(deadline.remainingTime()));
        m_output += m_shell.readAllStandardOutput();
    }
    return true;
}
