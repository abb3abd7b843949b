#include "trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

constexpr qint64 kFlushIntervalMs = 1000;

// Flushing each line cost a system call per statement; the trace is written
// through one buffer instead, flushed at least once a second.
class Buffer
{
public:
    Buffer()
    {
        std::fflush(stdout);
        std::setvbuf(stdout, nullptr, _IOFBF, 64 * 1024);
    }

    void write(const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        const QMutexLocker lock(&m_mutex);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fputc('\n', stdout);
        if (!m_sinceFlush.isValid() || m_sinceFlush.elapsed() >= kFlushIntervalMs) {
            flushLocked();
        } else {
            queueFlush();
        }
    }

    void flush()
    {
        const QMutexLocker lock(&m_mutex);
        flushLocked();
    }

private:
    void flushLocked()
    {
        std::fflush(stdout);
        m_sinceFlush.start();
    }

    // An idle program writes no further line that would flush the last ones, so the
    // event loop flushes them within a second. The timer is started on the main
    // thread whichever thread wrote: a worker thread may have no event loop.
    void queueFlush()
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (m_flushQueued || !app) {
            return;
        }
        m_flushQueued = true;
        QMetaObject::invokeMethod(
            app,
            [this, app] {
                QTimer::singleShot(kFlushIntervalMs, app, [this] {
                    const QMutexLocker lock(&m_mutex);
                    m_flushQueued = false;
                    flushLocked();
                });
            },
            Qt::QueuedConnection);
    }

    QMutex m_mutex;
    QElapsedTimer m_sinceFlush;
    bool m_flushQueued = false;
};

Buffer &buffer()
{
    // Never destroyed, so that lines written by other static destructors still go
    // out; the C library flushes standard output at exit.
    static Buffer *instance = new Buffer;
    return *instance;
}

void writeError(const QString &text)
{
    // What the trace said before the error belongs before it on a shared terminal.
    buffer().flush();
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT, SIGHUP};
struct sigaction g_previous[std::size(kFatalSignals)];

extern "C" void flushOnFault(int signal)
{
    // Without the stream's lock: the fault may have struck while it was held.
    fflush_unlocked(stdout);
    fflush_unlocked(stderr);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
        if (kFatalSignals[i] == signal) {
            sigaction(signal, &g_previous[i], nullptr);
        }
    }
    std::raise(signal);
}

bool isSecretKey(QStringView key)
{
    // Registration and change carry the hint question under "passwd_hint".
    static const QStringList secretKeys = {QStringLiteral("passwd"), QStringLiteral("resident_num"),
                                           QStringLiteral("jumin"),  QStringLiteral("answer"),
                                           QStringLiteral("hint"),   QStringLiteral("passwd_hint")};
    return secretKeys.contains(key);
}

} // namespace

namespace Trace {

void line(const QString &text)
{
    buffer().write(text);
}

void error(const QString &text)
{
    writeError(text);
}

void flush()
{
    buffer().flush();
}

void installFaultFlush()
{
    buffer();
    struct sigaction action = {};
    action.sa_handler = flushOnFault;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
        sigaction(kFatalSignals[i], &action, &g_previous[i]);
    }
}

QString maskRequest(const QString &request)
{
    // Most requests hold no secret and go back as they came, without a copy.
    const QStringView all(request);
    QString masked;
    qsizetype copied = 0; // all[0, copied) is in masked
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = all.indexOf(QLatin1Char('&'), start);
        if (end < 0) {
            end = all.size();
        }
        const QStringView pair = all.sliced(start, end - start);
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0 && isSecretKey(pair.left(eq))) {
            masked += all.sliced(copied, start + eq + 1 - copied);
            masked += QLatin1String("****");
            copied = end;
        }
        start = end + 1;
    }
    if (copied == 0) {
        return request;
    }
    masked += all.sliced(copied);
    return masked;
}

} // namespace Trace
