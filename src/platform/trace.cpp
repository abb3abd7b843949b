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
// How much may wait for an output; the lines beyond are dropped, whether the output
// takes nothing or only takes it slowly, so that no caller ever waits for it.
constexpr qint64 kBacklogLimit = 4 * 1024 * 1024;
// How long the end of the program waits in all for its outputs to take what waits.
constexpr auto kExitWait = 2000ms;
// How long a dying program waits for each reader that does not read.
constexpr time_t kFaultFlushWaitSeconds = 1;

// Who may touch what the fault handler of a dying program writes: nobody, the trace,
// or the handler, which goes in only when nobody is; the trace finding it there
// touches nothing more.
enum Owner : int { Nobody, Tracing, Dying };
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

// Whole lines, written with one write.
struct Piece
{
    QByteArray bytes;
    Clock::time_point due; // when its first line must go out
};

// Writes all of it, blocking as long as the output takes nothing; an output that is
// gone takes the piece as lost.
void writeAll(int fd, const Piece &piece)
{
    const char *data = piece.bytes.constData();
    size_t left = size_t(piece.bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written > 0) {
            data += written;
            left -= size_t(written);
        } else if (written < 0 && errno == EAGAIN) {
            pollfd out = {fd, POLLOUT, 0};
            poll(&out, 1, -1);
        } else if (written < 0 && errno != EINTR) {
            return;
        }
    }
}

// Writing each line cost a system call per statement, and writing on the caller's
// thread held the program up whenever nobody read the output. Callers only queue
// their lines; a thread of the output's own writes them in pieces of whole lines,
// without holding the mutex, at most half a second after they came, also while the
// program waits without its event loop, so that a program ended by any signal leaves
// every older line behind. Each output has its own, so that one that nobody reads
// holds up nothing written to the other.
class Channel
{
public:
    // An urgent channel writes every line at once.
    Channel(int fd, bool urgent) : m_fd(fd), m_alwaysUrgent(urgent)
    {
        // Waited for, so that no exit, however early, finds the thread half started.
        std::unique_lock lock(m_mutex);
        std::thread([this] { run(); }).detach();
        m_wake.wait(lock, [this] { return m_running; });
    }

    // Never waits: beyond the bound the line is dropped, as are all after it until
    // everything queued has gone out; one line then says how many were dropped.
    void write(QByteArray &&bytes)
    {
        const std::lock_guard lock(m_mutex);
        const qint64 waiting = m_handed - m_written;
        if (m_dropping || (waiting > 0 && waiting + bytes.size() > kBacklogLimit)) {
            m_dropping = true;
            ++m_dropped;
            return;
        }
        if (m_alwaysUrgent) {
            m_urgent = true;
        }
        queue(std::move(bytes));
    }

    void flush()
    {
        const std::lock_guard lock(m_mutex);
        urge();
    }

    // Waits until everything handed over, with the count of what was dropped, has
    // been written, or the deadline has passed; true when all went out.
    bool drain(Clock::time_point deadline)
    {
        std::unique_lock lock(m_mutex);
        urge();
        return m_moved.wait_until(lock, deadline, [this] { return m_written == m_handed && !m_dropping; });
    }

    // For the fault handler of a dying program: takes both owners, then writes what
    // was not written yet, in order, without blocking, until the deadline passes.
    void writeLeft(const timespec &deadline);

private:
    bool writeBefore(const Piece &piece, const timespec &deadline) const;

    // Under the mutex.
    void urge()
    {
        if (!m_queued.empty() && !m_urgent) {
            m_urgent = true;
            m_wake.notify_one();
        }
    }

    // Under the mutex.
    void queue(QByteArray &&bytes)
    {
        if (!enter(m_queueOwner)) {
            return;
        }
        const qsizetype size = bytes.size();
        if (!m_queued.empty() && m_queued.back().bytes.size() + size <= kPieceSize) {
            m_queued.back().bytes += bytes;
            leave(m_queueOwner);
            m_handed += size;
            return;
        }
        const Clock::time_point due = Clock::now() + kMaxDelay;
        if (size < kPieceSize) {
            // Room for the lines to come, so that they join without a copy.
            QByteArray piece;
            piece.reserve(kPieceSize);
            piece += bytes;
            m_queued.push_back({std::move(piece), due});
        } else {
            m_queued.push_back({std::move(bytes), due});
        }
        leave(m_queueOwner);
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
            if (!enter(m_queueOwner)) {
                return;
            }
            m_taken.swap(m_queued);
            m_takenDone = 0;
            if (keepLast) {
                m_queued.push_back(std::move(m_taken.back()));
                m_taken.pop_back();
            }
            leave(m_queueOwner);
            m_urgent = false;
            lock.unlock();
            for (const Piece &piece : m_taken) {
                if (!enter(m_outputOwner)) {
                    return;
                }
                writeAll(m_fd, piece);
                ++m_takenDone;
                leave(m_outputOwner);
                lock.lock();
                m_written += piece.bytes.size();
                // All that waited is out: the count of what was dropped meanwhile
                // follows before anything else is taken.
                if (m_dropping && m_written == m_handed) {
                    m_dropping = false;
                    queue(QStringLiteral("트레이스: 출력이 막혀 %1줄을 버렸습니다\n").arg(m_dropped).toUtf8());
                    m_dropped = 0;
                    m_urgent = true;
                }
                m_moved.notify_all();
                lock.unlock();
            }
            lock.lock();
            if (!enter(m_queueOwner)) {
                return;
            }
            m_taken.clear();
            leave(m_queueOwner);
        }
    }

    const int m_fd;
    const bool m_alwaysUrgent;
    std::atomic<int> m_queueOwner{Nobody};  // the pieces waiting (held briefly, under the mutex)
    std::atomic<int> m_outputOwner{Nobody}; // the writing (held while a piece goes out)
    std::mutex m_mutex;
    std::condition_variable m_wake;  // the thread: lines came, or are due
    std::condition_variable m_moved; // the output took a piece
    bool m_running = false;
    std::vector<Piece> m_queued; // handed over, not yet taken by the thread
    bool m_urgent = false;       // the queued lines go out at once
    // Taken by the thread and written without the mutex, [0, m_takenDone) out already.
    std::vector<Piece> m_taken;
    size_t m_takenDone = 0;
    qint64 m_handed = 0;  // bytes queued, ever
    qint64 m_written = 0; // bytes written or lost with their output, ever
    bool m_dropping = false;
    qint64 m_dropped = 0; // lines
};

// The trace on standard output, the error details on standard error.
struct Channels
{
    Channels() { std::atexit(drainAtExit); }

    bool drain()
    {
        const Clock::time_point deadline = Clock::now() + kExitWait;
        const bool outDone = out.drain(deadline);
        const bool errorsDone = errors.drain(deadline);
        return outDone && errorsDone;
    }

    static void drainAtExit();

    Channel out{STDOUT_FILENO, false};
    Channel errors{STDERR_FILENO, true};
};

Channels *g_channels = nullptr;

Channels &channels()
{
    // Never destroyed, so that lines written by other static destructors are still
    // queued; the threads write them while the program lasts.
    static Channels *instance = g_channels = new Channels;
    return *instance;
}

void Channels::drainAtExit()
{
    channels().drain();
}

long nsUntil(const timespec &deadline)
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (deadline.tv_sec - now.tv_sec) * 1000000000L + (deadline.tv_nsec - now.tv_nsec);
}

// Async-signal-safe. Without blocking in the write: a piece goes out only while the
// output takes it before the deadline, a pipe's worth whole or not at all.
bool Channel::writeBefore(const Piece &piece, const timespec &deadline) const
{
    const int flags = fcntl(m_fd, F_GETFL);
    if (flags == -1) {
        return false;
    }
    fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
    const char *data = piece.bytes.constData();
    size_t left = size_t(piece.bytes.size());
    while (left > 0) {
        const long ns = nsUntil(deadline);
        pollfd out = {m_fd, POLLOUT, 0};
        if (ns <= 0 || poll(&out, 1, int(ns / 1000000) + 1) != 1 || !(out.revents & POLLOUT)) {
            break;
        }
        const ssize_t written = ::write(m_fd, data, left);
        if (written > 0) {
            data += written;
            left -= size_t(written);
        } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
    }
    fcntl(m_fd, F_SETFL, flags);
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

void Channel::writeLeft(const timespec &deadline)
{
    if (!enterDying(m_queueOwner, deadline) || !enterDying(m_outputOwner, deadline)) {
        return;
    }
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

// The termination signals (SIGTERM, SIGINT, SIGHUP) keep their dispositions: they end
// the program at once, and the trace's threads have already written every line older
// than half a second.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[std::size(kFaultSignals)];

// Takes no lock and allocates nothing. What waits goes out once the trace is out of
// it, so no line is written twice or in part, and without blocking: a reader that does
// not read within a second gets nothing more, and the program dies all the same.
extern "C" void flushOnFault(int signal)
{
    if (g_channels) {
        for (Channel *channel : {&g_channels->out, &g_channels->errors}) {
            timespec deadline = {};
            clock_gettime(CLOCK_MONOTONIC, &deadline);
            deadline.tv_sec += kFaultFlushWaitSeconds;
            channel->writeLeft(deadline);
        }
    }
    for (size_t i = 0; i < std::size(kFaultSignals); ++i) {
        if (kFaultSignals[i] == signal) {
            sigaction(signal, &g_previous[i], nullptr);
        }
    }
    raise(signal);
}

QByteArray asLine(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes += '\n';
    return bytes;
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
    channels().out.write(asLine(text));
}

void error(const QString &text)
{
    Channels &all = channels();
    // The lines before it usually reach a terminal first; nothing waits for that.
    all.out.flush();
    all.errors.write(asLine(text));
}

void flush()
{
    channels().out.flush();
}

bool drain()
{
    return channels().drain();
}

void installFaultFlush()
{
    channels();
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
