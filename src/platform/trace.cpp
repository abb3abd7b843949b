#include "trace.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <stdio_ext.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A flush of whole lines that fits in this goes to a pipe in one write, which the
// pipe takes whole: a program killed while it flushes never leaves half a line.
constexpr size_t kBufferSize = PIPE_BUF;
// The longest a line waits in the buffer, whatever the program is doing meanwhile.
constexpr auto kMaxDelay = std::chrono::milliseconds(500);
// How long a dying program waits for a reader that has stopped reading.
constexpr int kFaultFlushWaitMs = 1000;

// Who is inside the C library's standard output: nobody, a writer (under the
// buffer's mutex), or the fault handler of a dying program, which goes in only when
// nobody is; a writer finding it there writes nothing more.
enum Owner : int { Nobody, Writer, Dying };
std::atomic<int> g_owner{Nobody};
static_assert(std::atomic<int>::is_always_lock_free, "the fault handler needs a lock-free owner");

bool enterStdout()
{
    int expected = Nobody;
    return g_owner.compare_exchange_strong(expected, Writer);
}

void leaveStdout()
{
    g_owner.store(Nobody);
}

void closeAtExit();

// Flushing each line cost a system call per statement; the trace is written
// through one buffer instead. A thread of its own flushes a line at most half a
// second after it was written, also while the program waits without its event
// loop, so that a program ended by any signal leaves every older line behind.
class Buffer
{
public:
    Buffer()
    {
        static char storage[kBufferSize];
        std::fflush(stdout);
        std::setvbuf(stdout, storage, _IOFBF, sizeof storage);
        std::atexit(closeAtExit);
        // Waited for, so that no exit, however early, finds the thread half started.
        std::unique_lock lock(m_mutex);
        std::thread([this] { flushWhenDue(); }).detach();
        m_wake.wait(lock, [this] { return m_running; });
    }

    void write(const QString &text)
    {
        QByteArray bytes = text.toUtf8();
        bytes += '\n';
        const size_t size = size_t(bytes.size());
        const std::lock_guard lock(m_mutex);
        if (!enterStdout()) {
            return;
        }
        // A line that does not fit behind the buffered ones waits for the next flush whole.
        if (__fpending(stdout) + size > kBufferSize) {
            std::fflush(stdout);
        }
        std::fwrite(bytes.constData(), 1, size, stdout);
        if (size > kBufferSize) {
            // Too long to go out in one piece: at least not left in two halves.
            std::fflush(stdout);
        }
        leaveStdout();
        if (!m_due && !m_closed) {
            m_due = Clock::now() + kMaxDelay;
            m_wake.notify_one();
        }
    }

    void flush()
    {
        const std::lock_guard lock(m_mutex);
        flushLocked();
    }

    // At exit: the C library flushes what is written after this, so the thread must
    // no longer flush underneath it.
    void close()
    {
        const std::lock_guard lock(m_mutex);
        flushLocked();
        m_closed = true;
    }

private:
    void flushLocked()
    {
        m_due.reset();
        if (enterStdout()) {
            std::fflush(stdout);
            leaveStdout();
        }
    }

    void flushWhenDue()
    {
        std::unique_lock lock(m_mutex);
        m_running = true;
        m_wake.notify_all();
        for (;;) {
            if (!m_due || m_closed) {
                m_wake.wait(lock);
            } else if (Clock::now() >= *m_due) {
                flushLocked();
            } else {
                m_wake.wait_until(lock, *m_due);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Clock::time_point> m_due; // when the oldest line not flushed must go out
    bool m_closed = false;
    bool m_running = false;
};

Buffer &buffer()
{
    // Never destroyed, so that lines written by other static destructors still go
    // out; the C library flushes standard output at exit.
    static Buffer *instance = new Buffer;
    return *instance;
}

void closeAtExit()
{
    buffer().close();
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

// The termination signals (SIGTERM, SIGINT, SIGHUP) keep their dispositions: they end
// the program at once, and the buffer thread has already flushed every line older
// than half a second.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[std::size(kFaultSignals)];

// Takes no lock and allocates nothing. The buffer goes out only when no writer is
// inside the C library's standard output, so no line is written twice or in part,
// and without blocking: a reader that does not read within a second gets nothing
// more, and the program dies all the same.
extern "C" void flushOnFault(int signal)
{
    int expected = Nobody;
    if (g_owner.compare_exchange_strong(expected, Dying)) {
        pollfd out = {STDOUT_FILENO, POLLOUT, 0};
        const int flags = fcntl(STDOUT_FILENO, F_GETFL);
        if (flags != -1 && poll(&out, 1, kFaultFlushWaitMs) == 1 && (out.revents & POLLOUT)) {
            fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
            fflush_unlocked(stdout);
            fcntl(STDOUT_FILENO, F_SETFL, flags);
        }
    }
    for (size_t i = 0; i < std::size(kFaultSignals); ++i) {
        if (kFaultSignals[i] == signal) {
            sigaction(signal, &g_previous[i], nullptr);
        }
    }
    raise(signal);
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
    for (size_t i = 0; i < std::size(kFaultSignals); ++i) {
        struct sigaction previous = {};
        sigaction(kFaultSignals[i], nullptr, &previous);
        // A signal the program was started to ignore stays ignored; a second call
        // must not take its own handler for the one to hand on to.
        const bool plain = !(previous.sa_flags & SA_SIGINFO);
        if (plain && (previous.sa_handler == SIG_IGN || previous.sa_handler == flushOnFault)) {
            continue;
        }
        g_previous[i] = previous;
        sigaction(kFaultSignals[i], &action, nullptr);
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
