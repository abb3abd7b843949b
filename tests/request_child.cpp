// Makes one account request with the settings of its environment and waits for
// the reply as the program does, so that tst_account_client can watch its trace
// from outside while the request hangs.
//
// request_child [lines]: traces that many lines before the request, says on standard
// error how the request ended, and traces one last line once a line comes in on
// standard input, so that the parent can read the trace in between.

#include "socket_client_log.h"
#include "trace.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A line just before it, as in a running program, so the request's own line
    // is not the first after a long quiet spell, which goes out at once anyway.
    Trace::line(QStringLiteral("request child started"));
    const int lines = app.arguments().value(1).toInt();
    for (int i = 0; i < lines; ++i) {
        Trace::line(QStringLiteral("flood %1 ").arg(i).leftJustified(100, QLatin1Char('.')));
    }
    Socket_Client_log client;
    client.getNotice();
    if (lines > 0) {
        std::fputs(client.failed() ? "request failed\n" : "request answered\n", stderr);
        std::fflush(stderr);
        std::getchar();
        Trace::line(QStringLiteral("request child ended"));
    }
    return 0;
}
