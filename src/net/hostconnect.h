#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

class QTcpSocket;

// The name lookup of both wire clients, replaceable so a test can make it stall.
namespace HostLookup {

// The addresses of a host name; an empty list when it has none.
using Resolver = std::function<QList<QHostAddress>(const QString &host)>;

// nullptr restores the system's resolver.
void setResolver(Resolver resolver);

} // namespace HostLookup

// Connects the socket to host:port within timeoutMs, the name lookup included:
// QTcpSocket's blocking connect would wait for a slow lookup whatever its time-out.
// An empty text once connected, else why not.
QString connectWithin(QTcpSocket &socket, const QString &host, quint16 port, int timeoutMs);
