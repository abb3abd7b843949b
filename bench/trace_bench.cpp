// What a slow reader of the trace costs the program: the trace lines of a 300-line
// contact import (three a line) handed over while 4 MiB of earlier trace wait for a
// reader that takes 10 KB/s, beside the same with a reader that takes everything at
// once. Each side runs in a process of its own whose standard output is a pipe read
// by a thread of that process; the time is the import's hand-over alone. Medians of
// several runs, taken in turn; the longest single line's hand-over is printed too.

#include "benchrow.h"
#include "trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kRuns = 5;
constexpr int kImportLines = 300;
// Wide lines of earlier trace: a pipe's worth and all that may wait for the output.
constexpr int kEarlierLines = 42200;
constexpr qsizetype kSlowChunk = 1024; // every 100 ms: 10 KB/s

struct Side
{
    double totalMs = 0;
    double longestMs = 0;
};

// Runs in the side's own process; says "<total ms> <longest ms>" on standard error.
int runSide(bool slow)
{
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0) {
        return 1;
    }
    ::close(ends[1]);
    const int readEnd = ends[0];
    std::thread([readEnd, slow] {
        static char buffer[65536];
        for (;;) {
            if (::read(readEnd, buffer, slow ? kSlowChunk : sizeof buffer) <= 0) {
                return;
            }
            if (slow) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }).detach();

    for (int i = 0; i < kEarlierLines; ++i) {
        Trace::line(QStringLiteral("earlier %1 ").arg(i).leftJustified(100, QLatin1Char('.')));
    }
    qint64 totalNs = 0;
    qint64 longestNs = 0;
    for (int i = 0; i < kImportLines; ++i) {
        const QString number = QStringLiteral("0111%1").arg(i, 6, 10, QLatin1Char('0'));
        const QStringList lines = {
            QStringLiteral("scl request: cmd=insert_cust_mst&user_id=bench&tel_grp=011&tel_no=%1&name=고객%2")
                .arg(number.mid(3))
                .arg(i),
            QStringLiteral("scl reply: y"),
            QStringLiteral("SQL: INSERT INTO cust_mst (user_id, tel_grp, tel_no, username, regi_date) "
                           "VALUES (?, ?, ?, ?, ?)")};
        for (const QString &line : lines) {
            QElapsedTimer handing;
            handing.start();
            Trace::line(line);
            const qint64 ns = handing.nsecsElapsed();
            totalNs += ns;
            longestNs = std::max(longestNs, ns);
        }
    }
    std::fprintf(stderr, "%.6f %.6f\n", double(totalNs) / 1e6, double(longestNs) / 1e6);
    std::fflush(stderr);
    // The end of the program is not what is measured.
    std::_Exit(0);
}

Side measure(const QString &self, bool slow)
{
    QProcess side;
    side.start(self, {QStringLiteral("--side"), slow ? QStringLiteral("slow") : QStringLiteral("fast")});
    if (!side.waitForFinished(600000) || side.exitCode() != 0) {
        qFatal("a side of the trace bench failed");
    }
    const QList<QByteArray> fields = side.readAllStandardError().trimmed().split(' ');
    if (fields.size() != 2) {
        qFatal("a side of the trace bench said nothing");
    }
    return {fields[0].toDouble(), fields[1].toDouble()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("--side")) {
        return runSide(app.arguments().value(2) == QLatin1String("slow"));
    }
    const QString self = QCoreApplication::applicationFilePath();
    QList<double> slowTotal, fastTotal, slowLongest, fastLongest;
    for (int run = 0; run < kRuns; ++run) {
        BenchRow::takeInTurn(
            run,
            [&] {
                const Side side = measure(self, true);
                slowTotal << side.totalMs;
                slowLongest << side.longestMs;
            },
            [&] {
                const Side side = measure(self, false);
                fastTotal << side.totalMs;
                fastLongest << side.longestMs;
            });
    }
    std::printf("longest line's hand-over: %.3f ms with the slow reader, %.3f ms with the fast one\n",
                BenchRow::median(slowLongest), BenchRow::median(fastLongest));
    std::fflush(stdout);
    BenchRow::print(QStringLiteral("trace of a 300-line import, 10 KB/s reader"), BenchRow::median(slowTotal),
                    BenchRow::median(fastTotal), QStringLiteral("ms"), 2.0);
    return 0;
}
