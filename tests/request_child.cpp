// Makes one account request with the settings of its environment and waits for
// the reply as the program does, so that tst_account_client can watch its trace
// from outside while the request hangs.

#include "socket_client_log.h"
#include "trace.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A line just before it, as in a running program, so the request's own line
    // is not the first after a long quiet spell, which goes out at once anyway.
    Trace::line(QStringLiteral("request child started"));
    Socket_Client_log().getNotice();
    return 0;
}
