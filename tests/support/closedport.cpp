/*
 * Returns a free loopback port, closed when the server goes.
 */
#include "closedport.h"

#include <QTcpServer>

quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}
