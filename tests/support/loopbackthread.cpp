#include "loopbackthread.h"

#include <QTcpServer>
#include <QTcpSocket>

void LoopbackThread::run()
{
    QTcpServer server;
    const bool ok = server.listen(QHostAddress::LocalHost, m_port);
    listening(ok ? server.serverPort() : 0);
    if (!ok) {
        return;
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            serve(socket);
        }
    });
    exec();
}
