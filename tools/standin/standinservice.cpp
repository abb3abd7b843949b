/*
 * Runs the account, gateway and web listeners on a thread of their own and hands each accepted
 * socket to serveServiceConnection or serveWebConnection. startListening starts the thread and
 * blocks on a wait condition until run() has tried every port and published the results under the
 * mutex. servicePorts and webPort then read those results. The book, protocol, gateway and page
 * live on run()'s stack, so they exist only while that thread runs.
 */
#include "standinservice.h"

#include "accountbook.h"
#include "accountprotocol.h"
#include "connections.h"
#include "gatewaydesk.h"
#include "topuppage.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

StandinService::StandinService(Options options) : m_options(std::move(options))
{
    // A missing log callback becomes a no-op, so every later call can invoke it without a check.
    if (!m_options.log) {
        m_options.log = [](const QString &) {};
    }
}

StandinService::~StandinService()
{
    // quit() ends exec(), and wait() joins the thread so run()'s objects and lambdas are gone
    // before m_options, which they reach through this, is destroyed.
    quit();
    wait();
}

bool StandinService::startListening()
{
    start();
    QMutexLocker lock(&m_mutex);
    // The loop also covers spurious wakeups. If run() already set m_started before this lock was
    // taken, no wait happens.
    while (!m_started) {
        m_ready.wait(&m_mutex);
    }
    // A 0 entry marks a service port that failed to listen. A failed web port does not count here.
    return !m_servicePorts.contains(0);
}

QList<quint16> StandinService::servicePorts() const
{
    QMutexLocker lock(&m_mutex);
    return m_servicePorts;
}

quint16 StandinService::webPort() const
{
    QMutexLocker lock(&m_mutex);
    return m_webPort;
}

void StandinService::run()
{
    AccountBook book(m_options.dataFile);
    // Only when a file name is given and loading did not succeed is the empty book written at
    // once, so the file exists from the start.
    if (!m_options.dataFile.isEmpty() && !book.loaded()) {
        m_options.log(QStringLiteral("stand-in: starting a new book in ") + m_options.dataFile);
        book.save();
    }
    AccountProtocol account(book, m_options.log);
    GatewayDesk gateway(m_options.log);
    // The page calls this after each top-up. A failed save is only logged, so the HTTP reply still
    // goes out.
    TopUpPage page(book, m_options.log, [&book, this] {
        QString why;
        if (!book.save(&why)) {
            m_options.log(QStringLiteral("stand-in: cannot write the book: ") + why);
        }
    });

    std::vector<std::unique_ptr<QTcpServer>> servers;
    QList<quint16> ports;
    for (quint16 port : m_options.servicePorts) {
        auto server = std::make_unique<QTcpServer>();
        const bool ok = server->listen(QHostAddress::LocalHost, port);
        // serverPort() is recorded rather than the requested port, so asking for 0 reports
        // whichever free port the system picked.
        ports << (ok ? server->serverPort() : quint16(0));
        if (ok) {
            QTcpServer *raw = server.get();
            // The server itself is the context object, so the connection ends with it. account and
            // gateway are captured by reference and outlive exec().
            QObject::connect(raw, &QTcpServer::newConnection, raw, [=, this, &account, &gateway] {
                // All pending sockets are drained, since one newConnection signal can cover
                // several connections.
                while (QTcpSocket *socket = raw->nextPendingConnection()) {
                    serveServiceConnection(socket, &account, &gateway, m_options.idleTimeoutMs, m_options.log);
                }
            });
        }
        // Failed servers are kept as well, so ports stays in the requested order.
        servers.push_back(std::move(server));
    }
    quint16 webPort = 0;
    QTcpServer web;
    // With nullopt there is no web server, and a failed listen only logs, so webPort stays 0.
    if (m_options.webPort && web.listen(QHostAddress::LocalHost, *m_options.webPort)) {
        webPort = web.serverPort();
        QObject::connect(&web, &QTcpServer::newConnection, &web, [&web, &page, this] {
            while (QTcpSocket *socket = web.nextPendingConnection()) {
                serveWebConnection(socket, &page, m_options.idleTimeoutMs, m_options.log);
            }
        });
    } else if (m_options.webPort) {
        m_options.log(QStringLiteral("stand-in: cannot listen on web port %1; no top-up page").arg(*m_options.webPort));
    }
    {
        // The results are published and startListening is woken only after every listen attempt.
        QMutexLocker lock(&m_mutex);
        m_servicePorts = ports;
        m_webPort = webPort;
        m_started = true;
        m_ready.wakeAll();
    }
    // If any service port failed, the thread ends without an event loop, and the listeners that
    // did open close as servers goes out of scope.
    if (ports.contains(0)) {
        return;
    }
    exec();
}
