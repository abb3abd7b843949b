// The trace is buffered; it must still reach its reader whole when the program
// ends normally, by exit(), by the program's own way to end, by a fatal signal, and
// within a second or so while the program idles. The signals that end a program end
// it at once, even when nobody reads its trace, and leave no line doubled or cut.
// An output that nobody reads, or that reads slowly, never holds up the caller, the
// error details or the end of the program for long.

#include "fakeaccountserver.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#if !defined(TRACE_CHILD) || !defined(CORVELLA_PROGRAM)
#error "TRACE_CHILD and CORVELLA_PROGRAM must name the trace child and the program"
#endif

namespace {

// A child that has ended has no process id, and kill(0, ...) would signal this whole
// process group, the test runner with it.
bool signalRunning(const QProcess &child, int signal)
{
    const pid_t pid = pid_t(child.processId());
    return pid > 0 && ::kill(pid, signal) == 0;
}

QByteArray expectedLines(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        text += "line " + QByteArray::number(i) + '\n';
    }
    return text;
}

// The lines of the child's modes that hand over more than may wait for the output.
QByteArray wideLine(int i)
{
    return ("line " + QByteArray::number(i) + ' ').leftJustified(100, '.') + '\n';
}

// What the child wrote when it dropped lines: the first lines in order, then the count
// of the others. Empty when it is not that.
struct Dropped
{
    int kept = -1;
    qint64 dropped = -1;
};

Dropped keptThenDropped(const QByteArray &output)
{
    Dropped result;
    const qsizetype lastLine = output.lastIndexOf('\n', output.size() - 2) + 1;
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("^트레이스: 출력이 막혀 (\\d+)줄을 버렸습니다\n$"))
            .match(QString::fromUtf8(output.mid(lastLine)));
    if (!count.hasMatch()) {
        return result;
    }
    const QByteArray kept = output.left(lastLine);
    const int lines = int(kept.count('\n'));
    for (int i = 0; i < lines; ++i) {
        if (kept.mid(qsizetype(i) * 101, 101) != wideLine(i)) {
            return result;
        }
    }
    if (kept.size() != qsizetype(lines) * 101) {
        return result;
    }
    result.kept = lines;
    result.dropped = count.captured(1).toLongLong();
    return result;
}

// How the slow reader reads: 2 KiB every tenth of a second, about 20 KB/s.
constexpr qsizetype kSlowReadBytes = 2048;
constexpr int kSlowReadPauseMs = 100;

// The least time the slow reader needs to take that many bytes: it pauses between reads.
qint64 msToTakeSlowly(qint64 bytes)
{
    return (bytes - 1) / kSlowReadBytes * kSlowReadPauseMs;
}

// The trace child with its standard input, output and error on pipes of the test's own,
// so that the test decides when and how fast it reads the trace.
class PipedChild
{
public:
    explicit PipedChild(const QStringList &arguments)
    {
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        char program[] = TRACE_CHILD;
        QList<QByteArray> texts;
        for (const QString &argument : arguments) {
            texts << argument.toLocal8Bit();
        }
        std::vector<char *> argv{program};
        for (QByteArray &text : texts) {
            argv.push_back(text.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, program, &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        m_in = in[1];
        m_out = out[0];
        m_err = err[0];
        fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
        fcntl(m_err, F_SETFL, fcntl(m_err, F_GETFL) | O_NONBLOCK);
    }
    ~PipedChild()
    {
        if (m_pid > 0 && !hasEnded()) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, &m_status, 0);
        }
        for (const int fd : {m_in, m_out, m_err}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    PipedChild(const PipedChild &) = delete;
    PipedChild &operator=(const PipedChild &) = delete;

    pid_t pid() const { return m_pid; }
    int output() const { return m_out; }
    QByteArray said() const { return m_said; }
    int status() const { return m_status; }

    // Reads standard error until it holds text; false when the deadline passes first.
    bool waitForSaid(const QByteArray &text, QDeadlineTimer deadline)
    {
        while (!m_said.contains(text) && !deadline.hasExpired()) {
            pollfd said = {m_err, POLLIN, 0};
            if (poll(&said, 1, int(std::min<qint64>(deadline.remainingTime(), 100))) == 1 && !readInto(m_err, m_said)) {
                break;
            }
        }
        return m_said.contains(text);
    }

    // Reads standard output as the slow reader does, until done answers true or the
    // deadline passes.
    QByteArray readSlowlyUntil(const std::function<bool()> &done, QDeadlineTimer deadline)
    {
        QByteArray bytes;
        while (!done() && !deadline.hasExpired()) {
            QByteArray some(kSlowReadBytes, Qt::Uninitialized);
            const ssize_t got = ::read(m_out, some.data(), size_t(some.size()));
            bytes += some.left(got > 0 ? got : 0);
            QThread::msleep(kSlowReadPauseMs);
        }
        return bytes;
    }

    // Reads standard output as fast as it comes, until it ends or holds text.
    QByteArray readUntil(const QByteArray &text, QDeadlineTimer deadline)
    {
        QByteArray bytes;
        while ((text.isEmpty() || !bytes.contains(text)) && !deadline.hasExpired()) {
            pollfd out = {m_out, POLLIN, 0};
            if (poll(&out, 1, int(std::min<qint64>(deadline.remainingTime(), 100))) == 1 && !readInto(m_out, bytes)) {
                break;
            }
        }
        return bytes;
    }
    QByteArray readToEnd(QDeadlineTimer deadline) { return readUntil(QByteArray(), deadline); }

    // A child that has ended would answer with SIGPIPE, which ends the test itself.
    bool tell(const QByteArray &line)
    {
        return !hasEnded() && ::write(m_in, line.constData(), size_t(line.size())) == line.size();
    }

    // Whether it has ended; does not wait.
    bool hasEnded()
    {
        if (m_pid > 0 && !m_ended && waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
            m_ended = true;
        }
        return m_ended;
    }
    bool waitForEnd(QDeadlineTimer deadline)
    {
        while (!hasEnded() && !deadline.hasExpired()) {
            QThread::msleep(5);
        }
        return m_ended;
    }

private:
    // False at the end of the output.
    static bool readInto(int fd, QByteArray &bytes)
    {
        char buffer[65536];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, got);
        }
        return got != 0;
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_err = -1;
    bool m_ended = false;
    int m_status = 0;
    QByteArray m_said; // standard error so far
};

const int kRuns = 3;

// The signals a process catches ("SigCgt") or ignores ("SigIgn"), from the kernel's view of it.
quint64 signalMask(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed().toULongLong(nullptr, 16);
        }
    }
    return 0;
}

bool inMask(quint64 mask, int signal)
{
    return mask & (quint64(1) << (signal - 1));
}

} // namespace

class TestTrace : public QObject
{
    Q_OBJECT

private slots:
    void wholeTraceAtEnd_data();
    void wholeTraceAtEnd();
    void linesAndAnError();
    void idleProgramFlushes();
    void terminationEndsPromptly_data();
    void terminationEndsPromptly();
    void noLineDoubledOrCut_data();
    void noLineDoubledOrCut();
    void linesOlderThanASecondAreKept_data();
    void linesOlderThanASecondAreKept();
    void ignoredSignalIsLeftAlone_data();
    void ignoredSignalIsLeftAlone();
    void programEndWritesTheWholeTrace_data();
    void programEndWritesTheWholeTrace();
    void updaterRoadWritesTheWholeTrace();
    void programEndSaysHowManyWereDropped();
    void errorsPassABlockedOutput();
    void slowReaderCostsTheCallerNothing();
    void slowReaderHoldsUpTheEndBriefly();

private:
    void termSignals();
};

void TestTrace::wholeTraceAtEnd_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("crashes");

    QTest::newRow("return from main") << QStringLiteral("return") << 5 << false;
    QTest::newRow("exit") << QStringLiteral("exit") << 5 << false;
    QTest::newRow("segmentation fault") << QStringLiteral("segv") << 5 << true;
    QTest::newRow("abort") << QStringLiteral("abort") << 5 << true;
    // More than one buffer's worth.
    QTest::newRow("many lines, fault") << QStringLiteral("segv") << 20000 << true;
}

void TestTrace::wholeTraceAtEnd()
{
    QFETCH(QString, how);
    QFETCH(int, lines);
    QFETCH(bool, crashes);

    QProcess child;
    child.start(QStringLiteral(TRACE_CHILD), {how, QString::number(lines)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus() == QProcess::CrashExit, crashes);
    QCOMPARE(child.readAllStandardOutput(), expectedLines(lines));
}

// Each output keeps its own order; an error detail no longer waits for the trace
// lines before it, so the two are read apart.
void TestTrace::linesAndAnError()
{
    QProcess child;
    child.start(QStringLiteral(TRACE_CHILD), {QStringLiteral("error"), QStringLiteral("4")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.readAllStandardOutput(), expectedLines(4));
    QCOMPARE(child.readAllStandardError(), QByteArray("error detail\n"));
}

void TestTrace::idleProgramFlushes()
{
    QProcess child;
    child.start(QStringLiteral(TRACE_CHILD), {QStringLiteral("idle"), QStringLiteral("3")});
    QByteArray seen;
    QDeadlineTimer deadline(30000);
    while (seen != expectedLines(3) && !deadline.hasExpired() && child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(500);
        seen += child.readAllStandardOutput();
    }
    const bool stillRunning = child.state() == QProcess::Running;
    child.kill();
    child.waitForFinished(10000);
    QVERIFY(stillRunning);
    QCOMPARE(seen, expectedLines(3));
}

void TestTrace::termSignals()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestTrace::terminationEndsPromptly_data()
{
    termSignals();
}

// A stalled log reader, a pager, a paused terminal: the program blocks writing its
// trace, and the signal must end it all the same.
void TestTrace::terminationEndsPromptly()
{
    QFETCH(int, signal);
    PipedChild child({QStringLiteral("flood")});
    QVERIFY(child.pid() > 0);
    const int capacity = fcntl(child.output(), F_GETPIPE_SZ);
    int queued = 0;
    QDeadlineTimer filling(30000);
    while (ioctl(child.output(), FIONREAD, &queued) == 0 && queued < capacity - PIPE_BUF && !filling.hasExpired()) {
        QThread::msleep(10);
    }
    QThread::msleep(100); // the child is blocked writing by now

    QElapsedTimer sinceSignal;
    sinceSignal.start();
    QCOMPARE(::kill(child.pid(), signal), 0);
    while (!child.hasEnded() && sinceSignal.elapsed() < 1000) {
        QThread::msleep(5);
    }
    QVERIFY2(child.hasEnded(), "still running a second after the signal");
    QVERIFY(WIFSIGNALED(child.status()));
    QCOMPARE(WTERMSIG(child.status()), signal);
}

void TestTrace::noLineDoubledOrCut_data()
{
    termSignals();
}

void TestTrace::noLineDoubledOrCut()
{
    QFETCH(int, signal);
    // The signal lands anywhere in the child's writing; one run may miss the place that matters.
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        child.start(QStringLiteral(TRACE_CHILD), {QStringLiteral("flood")});
        QVERIFY(child.waitForStarted(30000));
        QByteArray seen;
        while (seen.size() < 256 * 1024 && child.waitForReadyRead(30000)) {
            seen += child.readAllStandardOutput();
        }
        QVERIFY(signalRunning(child, signal));
        QVERIFY(child.waitForFinished(30000));
        seen += child.readAllStandardOutput();
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(seen, expectedLines(int(seen.count('\n'))));
    }
}

void TestTrace::linesOlderThanASecondAreKept_data()
{
    termSignals();
    QTest::newRow("SIGKILL") << int(SIGKILL);
}

// The child waits without its event loop after writing, as the program does for a
// reply; whatever ends it, the lines written more than a second before are out.
void TestTrace::linesOlderThanASecondAreKept()
{
    QFETCH(int, signal);
    QProcess child;
    child.start(QStringLiteral(TRACE_CHILD), {QStringLiteral("stall"), QStringLiteral("5")});
    child.setReadChannel(QProcess::StandardError);
    QByteArray said;
    while (!said.contains("written") && child.waitForReadyRead(30000)) {
        said += child.readAllStandardError();
    }
    QVERIFY(said.contains("written"));
    // The second of the bound, and half a second more for a loaded machine.
    QThread::msleep(1500);
    QVERIFY(signalRunning(child, signal));
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.readAllStandardOutput(), expectedLines(5));
}

void TestTrace::ignoredSignalIsLeftAlone_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT in a background job") << int(SIGINT);
    QTest::newRow("SIGHUP under nohup") << int(SIGHUP);
}

void TestTrace::ignoredSignalIsLeftAlone()
{
    QFETCH(int, signal);
    QProcess child;
    // As a shell starts a program in the background.
    child.setChildProcessModifier([signal] { ::signal(signal, SIG_IGN); });
    child.start(QStringLiteral(TRACE_CHILD), {QStringLiteral("flood")});
    QVERIFY(child.waitForStarted(30000));
    QByteArray seen;
    while (seen.size() < 64 * 1024 && child.waitForReadyRead(30000)) {
        seen += child.readAllStandardOutput();
    }
    const auto leftIgnored = [&child, signal] {
        return inMask(signalMask(child.processId(), "SigIgn"), signal) &&
               !inMask(signalMask(child.processId(), "SigCgt"), signal);
    };
    QVERIFY(leftIgnored());
    QVERIFY(signalRunning(child, signal));

    // It goes on tracing, its trace whole.
    const qsizetype atSignal = seen.size();
    while (seen.size() < atSignal + 256 * 1024 && child.waitForReadyRead(30000)) {
        seen += child.readAllStandardOutput();
    }
    QCOMPARE(child.state(), QProcess::Running);
    QVERIFY(leftIgnored());
    child.kill();
    QVERIFY(child.waitForFinished(30000));
    seen += child.readAllStandardOutput();
    QCOMPARE(seen, expectedLines(int(seen.count('\n'))));
}

void TestTrace::programEndWritesTheWholeTrace_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("a few lines") << 5;
    // More than one pipe's worth.
    QTest::newRow("many lines") << 20000;
}

// The program ends through ProcessExit, which does not run the exit handlers.
void TestTrace::programEndWritesTheWholeTrace()
{
    QFETCH(int, lines);
    QProcess child;
    child.start(QStringLiteral(TRACE_CHILD), {QStringLiteral("process-exit"), QString::number(lines)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 4);
    QCOMPARE(child.readAllStandardOutput(), expectedLines(lines));
}

// The real program: the account server knows a newer release, the updater starts,
// and the program ends with the request and the updater's line in its trace.
void TestTrace::updaterRoadWritesTheWholeTrace()
{
    TestEnvironment env;
    FakeAccountServer server;
    QVERIFY(server.port() != 0);
    server.setHandler([](const QString &request) -> std::optional<FakeAccountServer::Action> {
        if (request == QLatin1String("cmd=version_check")) {
            return FakeAccountServer::Action::reply(QStringLiteral("991231"));
        }
        return std::nullopt;
    });
    env.setSetting(QStringLiteral("account/port"), server.port());
    env.setSetting(QStringLiteral("paths/updater"), QStringLiteral("/bin/true"));

    QProcess program;
    program.start(QStringLiteral(CORVELLA_PROGRAM));
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(server.requestTexts(), QStringList{QStringLiteral("cmd=version_check")});
    const QByteArray trace = program.readAllStandardOutput();
    QVERIFY2(trace.contains("scl request: cmd=version_check\n"), trace.constData());
    QVERIFY2(trace.endsWith("\n클라이언트를 업데이트합니다.\n"), trace.constData());
}

// Nobody reads the trace while the program hands over more than may wait for it, and
// ends; what waited comes out with the count of the rest once it is read.
void TestTrace::programEndSaysHowManyWereDropped()
{
    constexpr int kLines = 60000; // about 6 MB
    PipedChild child({QStringLiteral("dropped-end"), QString::number(kLines)});
    QVERIFY(child.pid() > 0);
    QVERIFY(child.waitForSaid("exiting\n", QDeadlineTimer(30000)));
    const QByteArray trace = child.readToEnd(QDeadlineTimer(30000));
    QVERIFY(child.waitForEnd(QDeadlineTimer(30000)));
    QVERIFY(WIFEXITED(child.status()));
    QCOMPARE(WEXITSTATUS(child.status()), 4);
    const Dropped dropped = keptThenDropped(trace);
    QVERIFY2(dropped.kept > 0, trace.right(300).constData());
    QCOMPARE(dropped.kept + dropped.dropped, qint64(kLines));
}

// Error details go out while the trace waits for a reader that never comes, and
// none is dropped for what the trace could not write.
void TestTrace::errorsPassABlockedOutput()
{
    PipedChild child({QStringLiteral("errors"), QStringLiteral("60000")});
    QVERIFY(child.pid() > 0);
    QByteArray errors;
    for (int i = 0; i < 100; ++i) {
        errors += "error " + QByteArray::number(i) + '\n';
    }
    child.waitForSaid("error 99\n", QDeadlineTimer(30000));
    QCOMPARE(child.said(), errors);
    QVERIFY(!child.hasEnded());
}

// A reader that reads, but slowly: the caller hands over far more than may wait and
// never waits for the reader; what did not fit is dropped and counted.
void TestTrace::slowReaderCostsTheCallerNothing()
{
    // Waiting for room would take the slow reader over a minute.
    constexpr int kLines = 70000;
    PipedChild child({QStringLiteral("slow-handing"), QString::number(kLines)});
    QVERIFY(child.pid() > 0);
    QByteArray trace = child.readSlowlyUntil(
        [&] { return child.waitForSaid("ms, the longest call", QDeadlineTimer(1)); }, QDeadlineTimer(30000));
    const QRegularExpressionMatch handed =
        QRegularExpression(QStringLiteral("handed %1 lines in (\\d+) ms").arg(kLines))
            .match(QString::fromUtf8(child.said()));
    QVERIFY2(handed.hasMatch(), child.said().constData());
    // All handed over before the reader could have taken even the first pipe's worth of
    // it: a caller that waits for the reader, or is held up now and then, is not done
    // that soon.
    QVERIFY2(handed.captured(1).toLongLong() < msToTakeSlowly(fcntl(child.output(), F_GETPIPE_SZ)),
             child.said().constData());
    trace += child.readUntil("줄을 버렸습니다\n", QDeadlineTimer(30000));
    QVERIFY(child.tell("\n"));
    QVERIFY(child.waitForEnd(QDeadlineTimer(30000)));
    trace += child.readToEnd(QDeadlineTimer(30000));
    const Dropped dropped = keptThenDropped(trace);
    QVERIFY2(dropped.kept > 0, trace.right(300).constData());
    QCOMPARE(dropped.kept + dropped.dropped, qint64(kLines));
}

// The program ends while a slow reader is still reading its trace: it ends all the
// same, within the bounded wait, and leaves the lines the reader did not take.
void TestTrace::slowReaderHoldsUpTheEndBriefly()
{
    // The slow reader would take over a minute for them all.
    constexpr int kLines = 30000;
    // The end waits two seconds at most; the rest is for a loaded machine under a
    // sanitizer, where a program takes a while to end.
    constexpr qint64 kEndBoundMs = 2000 + 6000;
    PipedChild child({QStringLiteral("slow-end"), QString::number(kLines)});
    QVERIFY(child.pid() > 0);
    QElapsedTimer sinceHanded;
    QByteArray trace = child.readSlowlyUntil(
        [&] {
            if (!sinceHanded.isValid() && child.waitForSaid("handed", QDeadlineTimer(1))) {
                sinceHanded.start();
            }
            return child.hasEnded();
        },
        QDeadlineTimer(30000));
    QVERIFY2(child.hasEnded(), "the end waited for the slow reader");
    QVERIFY(sinceHanded.isValid());
    const qint64 endedAfterMs = sinceHanded.elapsed();
    QVERIFY2(endedAfterMs < kEndBoundMs,
             qPrintable(QStringLiteral("ended %1 ms after the lines were handed over").arg(endedAfterMs)));
    QVERIFY(WIFEXITED(child.status()));
    QCOMPARE(WEXITSTATUS(child.status()), 0);
    trace += child.readToEnd(QDeadlineTimer(30000));
    // Whole lines, in order, fewer than were handed over.
    const int lines = int(trace.count('\n'));
    QVERIFY(lines < kLines);
    QByteArray expected;
    for (int i = 0; i < lines; ++i) {
        expected += wideLine(i);
    }
    QCOMPARE(trace, expected);
}

QTEST_GUILESS_MAIN(TestTrace)
#include "tst_trace.moc"
