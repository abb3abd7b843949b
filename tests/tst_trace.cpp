// The trace is buffered; it must still reach its reader whole when the program
// ends normally, by exit(), by a fatal signal, and within a second or so while
// the program idles, and the lines before an error detail come out before it.

#include <QProcess>
#include <QtTest>

#ifndef TRACE_CHILD
#error "TRACE_CHILD must name the trace child program"
#endif

namespace {

QByteArray expectedLines(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        text += "line " + QByteArray::number(i) + '\n';
    }
    return text;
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

QTEST_GUILESS_MAIN(TestTrace)
#include "tst_trace.moc"
