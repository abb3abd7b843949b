#include "trace.h"

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A piece of whole lines that fits in this goes to a pipe in one write, which the
// pipe takes whole: a program killed while it writes never leaves half a line.
constexpr qsizetype kPieceSize = PIPE_BUF;
// The longest a line waits before it is written, whatever the program is doing meanwhile.
constexpr auto kMaxDelay = 500ms;
// How much may wait for an output that takes nothing; the lines beyond are dropped.
constexpr qint64 kBacklogLimit = 4 * 1024 * 1024;
// An output that has taken nothing for this long is stalled. One that is only slower
// than the lines come is waited for, so that no line is lost while someone reads.
constexpr auto kStallTime = 500ms;
// How long the end of the program waits for an output that has stopped taking lines.
constexpr auto kExitWait = 1000ms;
// How long a dying program waits for a reader that has stopped reading.
constexpr time_t kFaultFlushWaitSeconds = 1;

// Who may touch what the fault handler of a dying program writes: nobody, the trace,
// or the handler, which goes in only when nobody is; the trace finding it there
// touches nothing more. One owner for the pieces waiting to be written (held briefly,
// under the trace's mutex), one for the writing itself (held by the trace's thread
// while a piece goes out).
enum Owner : int { Nobody, Tracing, Dying };
std::atomic<int> g_queueOwner{Nobody};
std::atomic<int> g_outputOwner{Nobody};
static_assert(std::atomic<int>::is_always_lock_free, "the fault handler needs lock-free owners");

bool enter(std::atomic<int> &owner)
{
    int expected = Nobody;
    return owner.compare_exchange_strong(expected, Tracing);
}

void leave(std::atomic<int> &owner)
{
    owner.store(Nobody);
}

// Whole lines for one file descriptor, written with one write.
struct Piece
{
    int fd;
    QByteArray bytes;
    Clock::time_point due; // when its first line must go out
};

// Writes all of it, blocking as long as the output takes nothing; an output that is
// gone takes the piece as lost.
void writeAll(const Piece &piece)
{
    const char *data = piece.bytes.constData();
    size_t left = size_t(piece.bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(piece.fd, data, left);
        if (written > 0) {
            data += written;
            left -= size_t(written);
        } else if (written < 0 && errno == EAGAIN) {
            pollfd out = {piece.fd, POLLOUT, 0};
            poll(&out, 1, -1);
        } else if (written < 0 && errno != EINTR) {
            return;
        }
    }
}

void drainAtExit();

// Writing each line cost a system call per statement, and writing on the caller's
// thread held the program up whenever nobody read the output. Callers only queue
// their lines; a thread of the trace writes them in pieces of whole lines, without
// holding the mutex, at most half a second after they came, also while the program
// waits without its event loop, so that a program ended by any signal leaves every
// older line behind.
class Writer
{
public:
    Writer()
    {
        std::atexit(drainAtExit);
        // Waited for, so that no exit, however early, finds the thread half started.
        std::unique_lock lock(m_mutex);
        std::thread([this] { run(); }).detach();
        m_wake.wait(lock, [this] { return m_running; });
    }

    void write(int fd, const QString &text)
    {
        QByteArray bytes = text.toUtf8();
        bytes += '\n';
        std::unique_lock lock(m_mutex);
        if (!makeRoom(lock, bytes.size())) {
            ++m_dropped;
            return;
        }
        // An error detail goes out at once, behind the lines before it.
        if (fd == STDERR_FILENO) {
            m_urgent = true;
        }
        queue(fd, std::move(bytes));
    }

    void flush()
    {
        const std::lock_guard lock(m_mutex);
        if (!m_queued.empty() && !m_urgent) {
            m_urgent = true;
            m_wake.notify_one();
        }
    }

    bool drain(Clock::duration idle)
    {
        std::unique_lock lock(m_mutex);
        if (!m_queued.empty() && !m_urgent) {
            m_urgent = true;
            m_wake.notify_one();
        }
        for (;;) {
            const qint64 before = m_written;
            if (m_written == m_handed) {
                return true;
            }
            if (!m_moved.wait_for(lock, idle, [&] { return m_written != before; })) {
                return false;
            }
        }
    }

    // For the fault handler of a dying program, which owns both owners: writes what
    // was not written yet, in order, without blocking, until the deadline passes.
    void writeLeft(const timespec &deadline) const
    {
        for (size_t i = m_takenDone; i < m_taken.size(); ++i) {
            if (!writeBefore(m_taken[i], deadline)) {
                return;
            }
        }
        for (const Piece &piece : m_queued) {
            if (!writeBefore(piece, deadline)) {
                return;
            }
        }
    }

    static bool writeBefore(const Piece &piece, const timespec &deadline);

private:
    // Whether a line of this size may be queued. When too much waits already, it
    // waits for an output that is taking lines, and the line is dropped once the
    // output has stalled, as are all after it until everything queued has gone out.
    bool makeRoom(std::unique_lock<std::mutex> &lock, qsizetype size)
    {
        for (;;) {
            if (m_dropping) {
                return false;
            }
            const qint64 waiting = m_handed - m_written;
            if (waiting == 0 || waiting + size <= kBacklogLimit) {
                return true;
            }
            const Clock::time_point stalledAt = m_movedAt + kStallTime;
            if (Clock::now() >= stalledAt) {
                m_dropping = true;
                return false;
            }
            m_moved.wait_until(lock, stalledAt);
        }
    }

    // Under the mutex.
    void queue(int fd, QByteArray &&bytes)
    {
        if (!enter(g_queueOwner)) {
            return;
        }
        const qsizetype size = bytes.size();
        const bool joins =
            !m_queued.empty() && m_queued.back().fd == fd && m_queued.back().bytes.size() + size <= kPieceSize;
        if (joins) {
            m_queued.back().bytes += bytes;
            leave(g_queueOwner);
            m_handed += size;
            return;
        }
        const Clock::time_point now = Clock::now();
        if (size < kPieceSize) {
            // Room for the lines to come, so that they join without a copy.
            QByteArray piece;
            piece.reserve(kPieceSize);
            piece += bytes;
            m_queued.push_back({fd, std::move(piece), now + kMaxDelay});
        } else {
            m_queued.push_back({fd, std::move(bytes), now + kMaxDelay});
        }
        leave(g_queueOwner);
        if (m_handed == m_written) {
            m_movedAt = now;
        }
        m_handed += size;
        // The thread needs to hear of a piece's first line, to know when it is due,
        // and it makes the piece before it full.
        m_wake.notify_one();
    }

    // Whether the last queued piece still takes lines.
    bool lastStaysOpen() const
    {
        const Piece &last = m_queued.back();
        return !m_urgent && last.bytes.size() < kPieceSize && Clock::now() < last.due;
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        m_running = true;
        m_wake.notify_all();
        for (;;) {
            if (m_queued.empty()) {
                m_wake.wait(lock);
                continue;
            }
            // Full pieces go out at once, the one still filling when it is due.
            const bool keepLast = lastStaysOpen();
            if (keepLast && m_queued.size() == 1) {
                // A copy: the queue may grow, and move its pieces, while the thread waits.
                const Clock::time_point due = m_queued.front().due;
                m_wake.wait_until(lock, due);
                continue;
            }
            if (!enter(g_queueOwner)) {
                return;
            }
            m_taken.swap(m_queued);
            m_takenDone = 0;
            if (keepLast) {
                m_queued.push_back(std::move(m_taken.back()));
                m_taken.pop_back();
            }
            leave(g_queueOwner);
            m_urgent = false;
            lock.unlock();
            for (const Piece &piece : m_taken) {
                if (!enter(g_outputOwner)) {
                    return;
                }
                writeAll(piece);
                ++m_takenDone;
                leave(g_outputOwner);
                lock.lock();
                m_written += piece.bytes.size();
                m_movedAt = Clock::now();
                m_moved.notify_all();
                lock.unlock();
            }
            lock.lock();
            if (!enter(g_queueOwner)) {
                return;
            }
            m_taken.clear();
            leave(g_queueOwner);
            if (m_dropping && m_queued.empty()) {
                m_dropping = false;
                queue(STDOUT_FILENO,
                      QStringLiteral("트레이스: 출력이 막혀 %1줄을 버렸습니다\n").arg(m_dropped).toUtf8());
                m_dropped = 0;
                m_urgent = true;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;  // the thread: lines came, or are due
    std::condition_variable m_moved; // the output took a piece
    bool m_running = false;
    std::vector<Piece> m_queued; // handed over, not yet taken by the thread
    bool m_urgent = false;       // the queued lines go out at once
    // Taken by the thread and written without the mutex, [0, m_takenDone) out already.
    std::vector<Piece> m_taken;
    size_t m_takenDone = 0;
    qint64 m_handed = 0;         // bytes queued, ever
    qint64 m_written = 0;        // bytes written or lost with their output, ever
    Clock::time_point m_movedAt; // when the output last took a piece, or was given the first to take
    bool m_dropping = false;
    qint64 m_dropped = 0; // lines
};

Writer *g_writer = nullptr;

Writer &writer()
{
    // Never destroyed, so that lines written by other static destructors are still
    // queued; the thread writes them while the program lasts.
    static Writer *instance = g_writer = new Writer;
    return *instance;
}

void drainAtExit()
{
    writer().drain(kExitWait);
}

long nsUntil(const timespec &deadline)
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (deadline.tv_sec - now.tv_sec) * 1000000000L + (deadline.tv_nsec - now.tv_nsec);
}

// Async-signal-safe. Without blocking in the write: a piece goes out only while the
// output takes it before the deadline, a pipe's worth whole or not at all.
bool Writer::writeBefore(const Piece &piece, const timespec &deadline)
{
    const int flags = fcntl(piece.fd, F_GETFL);
    if (flags == -1) {
        return false;
    }
    fcntl(piece.fd, F_SETFL, flags | O_NONBLOCK);
    const char *data = piece.bytes.constData();
    size_t left = size_t(piece.bytes.size());
    while (left > 0) {
        const long ns = nsUntil(deadline);
        pollfd out = {piece.fd, POLLOUT, 0};
        if (ns <= 0 || poll(&out, 1, int(ns / 1000000) + 1) != 1 || !(out.revents & POLLOUT)) {
            break;
        }
        const ssize_t written = ::write(piece.fd, data, left);
        if (written > 0) {
            data += written;
            left -= size_t(written);
        } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
    }
    fcntl(piece.fd, F_SETFL, flags);
    return left == 0;
}

// Waits for the owner to be nobody, and takes it for the dying program.
bool enterDying(std::atomic<int> &owner, const timespec &deadline)
{
    for (;;) {
        int expected = Nobody;
        if (owner.compare_exchange_strong(expected, Dying)) {
            return true;
        }
        if (nsUntil(deadline) <= 0) {
            return false;
        }
        const timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

// The termination signals (SIGTERM, SIGINT, SIGHUP) keep their dispositions: they end
// the program at once, and the trace's thread has already written every line older
// than half a second.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[std::size(kFaultSignals)];

// Takes no lock and allocates nothing. What waits goes out once the trace is out of
// it, so no line is written twice or in part, and without blocking: a reader that does
// not read within a second gets nothing more, and the program dies all the same.
extern "C" void flushOnFault(int signal)
{
    timespec deadline = {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += kFaultFlushWaitSeconds;
    if (g_writer && enterDying(g_queueOwner, deadline) && enterDying(g_outputOwner, deadline)) {
        g_writer->writeLeft(deadline);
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
    writer().write(STDOUT_FILENO, text);
}

void error(const QString &text)
{
    writer().write(STDERR_FILENO, text);
}

void flush()
{
    writer().flush();
}

bool drain()
{
    return writer().drain(kExitWait);
}

void installFaultFlush()
{
    writer();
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
