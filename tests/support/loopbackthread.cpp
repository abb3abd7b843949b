#include "loopbackthread.h"

#include <QTcpServer>
#include <QTcpSocket>

void LoopbackThread::run()
{
    QTcpServer server;
    const bool ok = server.listen(QHostAddress::LocalHost, m_port);
    if (ok) {
        m_server = &server;
    }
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
    m_server = nullptr;
}

void LoopbackThread::acceptWaiting()
{
    QTcpServer *server = m_server;
    if (!server) {
        return;
    }
    // The notifier of the listening socket may not have fired yet: accept on the
    // server's own thread now, each accepted connection going through newConnection.
    QMetaObject::invokeMethod(
        server, [server] { server->waitForNewConnection(0); }, Qt::BlockingQueuedConnection);
}
