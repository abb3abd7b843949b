// The trace is buffered; it must still reach its reader whole when the program
// ends normally, by exit(), by a fatal signal, and within a second or so while
// the program idles, and the lines before an error detail come out before it.
// The signals that end a program end it at once, even when nobody reads its trace,
// and leave no line doubled or cut.

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef TRACE_CHILD
#error "TRACE_CHILD must name the trace child program"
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

// Starts the trace child with its standard output on a pipe that nobody reads;
// readEnd is the pipe's other end, for the caller to close.
pid_t startUnread(const char *how, int &readEnd)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    char program[] = TRACE_CHILD;
    QByteArray argument(how);
    char *argv[] = {program, argument.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    readEnd = ends[0];
    return pid;
}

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
    void linesBeforeAnError();
    void idleProgramFlushes();
    void terminationEndsPromptly_data();
    void terminationEndsPromptly();
    void noLineDoubledOrCut_data();
    void noLineDoubledOrCut();
    void linesOlderThanASecondAreKept_data();
    void linesOlderThanASecondAreKept();
    void ignoredSignalIsLeftAlone_data();
    void ignoredSignalIsLeftAlone();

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

void TestTrace::linesBeforeAnError()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(TRACE_CHILD), {QStringLiteral("error"), QStringLiteral("4")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.readAll(), expectedLines(4) + "error detail\n");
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
    int readEnd = -1;
    const pid_t pid = startUnread("flood", readEnd);
    QVERIFY(pid > 0);
    const auto closeRead = qScopeGuard([readEnd] { ::close(readEnd); });
    const int capacity = fcntl(readEnd, F_GETPIPE_SZ);
    int queued = 0;
    QDeadlineTimer filling(30000);
    while (ioctl(readEnd, FIONREAD, &queued) == 0 && queued < capacity - PIPE_BUF && !filling.hasExpired()) {
        QThread::msleep(10);
    }
    QThread::msleep(100); // the child is blocked writing by now

    QElapsedTimer sinceSignal;
    sinceSignal.start();
    QCOMPARE(::kill(pid, signal), 0);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && sinceSignal.elapsed() < 1000) {
        QThread::msleep(5);
    }
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    QVERIFY2(ended == pid, "still running a second after the signal");
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), signal);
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

QTEST_GUILESS_MAIN(TestTrace)
#include "tst_trace.moc"
