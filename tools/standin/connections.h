#pragma once

#include <QString>

#include <functional>

class AccountProtocol;
class GatewayDesk;
class QTcpSocket;
class TopUpPage;

// One connection to the service port: its first bytes tell a gateway connection
// ("cmd=", then any number of CR LF lines, each answered with 4 bytes) from an
// account connection (one length-prefixed request, one reply, then closed).
// Input is bounded, and a connection that sends nothing for idleTimeoutMs is closed;
// the socket deletes itself when the peer is gone.
void serveServiceConnection(QTcpSocket *socket, AccountProtocol *account, GatewayDesk *gateway, int idleTimeoutMs,
                            const std::function<void(const QString &)> &log);

// One HTTP request to the top-up page, answered and closed; closed as well when the
// request stops coming for idleTimeoutMs.
void serveWebConnection(QTcpSocket *socket, TopUpPage *page, int idleTimeoutMs,
                        const std::function<void(const QString &)> &log);
