// Writes numbered trace lines and then ends the way its argument says, so that
// tst_trace can check that the buffered trace reaches its reader.
//
// trace_child <how> [lines]. The modes that hand over more than may wait for the
// output write wide lines (widened with dots to 100 characters).

#include "seams.h"
#include "trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

QString wideLine(int i)
{
    return QStringLiteral("line %1 ").arg(i).leftJustified(100, QLatin1Char('.'));
}

// Hands the lines over and says on standard error how long that took in all and how
// long the longest call took; the lines are made beforehand, so that only the hand-over
// is timed.
void handWideLines(int lines)
{
    QStringList texts;
    texts.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        texts << wideLine(i);
    }
    QElapsedTimer all;
    all.start();
    qint64 longestNs = 0;
    for (const QString &text : std::as_const(texts)) {
        QElapsedTimer call;
        call.start();
        Trace::line(text);
        longestNs = std::max(longestNs, call.nsecsElapsed());
    }
    std::fprintf(stderr, "handed %d lines in %lld ms, the longest call %.3f ms\n", lines,
                 static_cast<long long>(all.elapsed()), double(longestNs) / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Trace::installFaultFlush();
    const QString how = app.arguments().value(1);
    const int lines = app.arguments().value(2, QStringLiteral("3")).toInt();
    if (how == QLatin1String("flood")) {
        // Traces until a signal ends it.
        for (int i = 0;; ++i) {
            Trace::line(QStringLiteral("line %1").arg(i));
        }
    }
    if (how == QLatin1String("errors")) {
        // Error details after more trace than may wait, while nobody reads the trace;
        // then it waits, as the program does with its failure box, until it is killed.
        for (int i = 0; i < lines; ++i) {
            Trace::line(wideLine(i));
        }
        for (int i = 0; i < 100; ++i) {
            Trace::error(QStringLiteral("error %1").arg(i));
        }
        std::this_thread::sleep_for(std::chrono::minutes(1));
        return 0;
    }
    if (how == QLatin1String("dropped-end")) {
        handWideLines(lines);
        std::fputs("exiting\n", stderr);
        ProcessExit::instance().exit(4);
    } else if (how == QLatin1String("slow-handing")) {
        // Ends once a line comes in on standard input, when the reader has seen what it wants.
        handWideLines(lines);
        std::getchar();
        return 0;
    } else if (how == QLatin1String("slow-end")) {
        handWideLines(lines);
        return 0;
    }
    for (int i = 0; i < lines; ++i) {
        Trace::line(QStringLiteral("line %1").arg(i));
    }
    if (how == QLatin1String("error")) {
        Trace::error(QStringLiteral("error detail"));
    } else if (how == QLatin1String("segv")) {
        std::raise(SIGSEGV);
    } else if (how == QLatin1String("abort")) {
        std::abort();
    } else if (how == QLatin1String("exit")) {
        std::exit(3);
    } else if (how == QLatin1String("process-exit")) {
        // As the program ends: the sign-in window's cancel, quit, the updater, a refused start.
        ProcessExit::instance().exit(4);
    } else if (how == QLatin1String("stall")) {
        // Waits without its event loop, as the program does for a reply, until a signal
        // ends it; standard error tells the reader when the lines were written.
        std::fputs("written\n", stderr);
        std::this_thread::sleep_for(std::chrono::minutes(1));
    } else if (how == QLatin1String("idle")) {
        // Idles in the event loop until the reader has seen the lines and ends it.
        QTimer::singleShot(60000, &app, &QCoreApplication::quit);
        return QCoreApplication::exec();
    }
    return 0;
}
