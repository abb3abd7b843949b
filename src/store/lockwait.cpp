#include "lockwait.h"

#include "all_database.h"
#include "datasourcefile.h"
#include "trace.h"

namespace {

// The driver's own wait in one round; with its second run and its sleeps a round
// that meets a lock costs some tens of milliseconds, about two frames.
constexpr int kRoundTimeoutMs = 10;

// SQLite's result codes, which the SQLite ODBC driver answers as its native error code.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;

QtMessageHandler g_passOn = nullptr;

// The ODBC layer warns of every round that met the lock; the trace says once that the
// statement waits, so those warnings would only fill standard error while it does.
void withoutLockWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QODBC")) &&
        (message.contains(QLatin1String("database is locked")) ||
         message.contains(QLatin1String("database table is locked")))) {
        return;
    }
    g_passOn(type, context, message);
}

} // namespace

QString LockWait::connectionAttributes()
{
    if (!DataSourceFile::isSqlite(DataSourceFile::userFile(), All_DataBase::dataSource())) {
        return QString();
    }
    return QStringLiteral("Timeout=%1").arg(kRoundTimeoutMs);
}

int LockWait::busyTimeoutMs()
{
    const QString file = DataSourceFile::userFile();
    return DataSourceFile::isSqlite(file, All_DataBase::dataSource())
               ? DataSourceFile::busyTimeoutMs(file, All_DataBase::dataSource())
               : 0;
}

bool LockWait::isLock(const QString &nativeCode)
{
    const int code = nativeCode.toInt();
    return code == kSqliteBusy || code == kSqliteLocked;
}

LockWait::LockWait()
{
    m_sinceFirst.start();
    m_passOn = qInstallMessageHandler(withoutLockWarnings);
    g_passOn = m_passOn;
}

LockWait::~LockWait()
{
    g_passOn = m_passOn;
    qInstallMessageHandler(m_passOn);
}

bool LockWait::again(const QString &nativeCode)
{
    if (!isLock(nativeCode)) {
        return false;
    }
    const qint64 elapsed = m_sinceFirst.elapsed();
    if (m_timeoutMs < 0) {
        m_timeoutMs = busyTimeoutMs();
        if (m_timeoutMs == 0) {
            return false;
        }
        Trace::line(QStringLiteral("DB: 다른 프로그램이 데이터베이스 파일을 잠그고 있어 기다립니다"));
        m_scope.emplace();
        m_slices.emplace(QDeadlineTimer(m_timeoutMs - elapsed));
    }
    // Another round only when it ends within the time-out, as long as the last one took.
    if (m_timeoutMs == 0 || elapsed + (elapsed - m_tryStartMs) > m_timeoutMs) {
        if (m_timeoutMs > 0) {
            Trace::line(QStringLiteral("DB: %1 ms를 기다렸지만 다른 프로그램이 데이터베이스 파일을 놓지 않았습니다")
                            .arg(elapsed));
        }
        return false;
    }
    m_slices->next();
    m_tryStartMs = m_sinceFirst.elapsed();
    return true;
}
