#pragma once

#include <QThread>

#include <atomic>

class QTcpServer;
class QTcpSocket;

// A thread that listens on 127.0.0.1 and hands every accepted connection to
// serve(), so a fake server answers while a blocking client waits on the test's
// own thread. The listening socket and every connection live in run().
class LoopbackThread : public QThread
{
public:
    // From any thread: hands every connection that waits to be accepted to serve()
    // before returning. A client's connect has put its connection in that queue by
    // the time it returns, so afterwards serve() has seen every connection opened
    // before the call.
    void acceptWaiting();

protected:
    explicit LoopbackThread(quint16 port) : m_port(port) {}

    // On this thread, once listening succeeded (the port) or failed (0).
    virtual void listening(quint16 port) = 0;
    virtual void serve(QTcpSocket *socket) = 0;

    void run() override;

private:
    quint16 m_port;
    std::atomic<QTcpServer *> m_server = nullptr;
};
