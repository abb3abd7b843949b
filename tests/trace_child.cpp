// Writes numbered trace lines and then ends the way its argument says, so that
// tst_trace can check that the buffered trace reaches its reader.

#include "trace.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Trace::installFaultFlush();
    const QString how = app.arguments().value(1);
    if (how == QLatin1String("flood")) {
        // Traces until a signal ends it.
        for (int i = 0;; ++i) {
            Trace::line(QStringLiteral("line %1").arg(i));
        }
    }
    const int lines = app.arguments().value(2, QStringLiteral("3")).toInt();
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
