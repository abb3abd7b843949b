// Writes numbered trace lines and then ends the way its argument says, so that
// tst_trace can check that the buffered trace reaches its reader.

#include "trace.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Trace::installFaultFlush();
    const QString how = app.arguments().value(1);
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
    } else if (how == QLatin1String("idle")) {
        // Idles in the event loop until the reader has seen the lines and ends it.
        QTimer::singleShot(60000, &app, &QCoreApplication::quit);
        return QCoreApplication::exec();
    }
    return 0;
}
