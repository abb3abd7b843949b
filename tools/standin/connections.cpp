/*
 * Reads one peer's requests from an accepted socket and writes the replies, all inside readyRead
 * handlers. serveServiceConnection buffers bytes until the first four decide the protocol. A
 * connection starting "cmd=" sends CR LF lines to GatewayDesk, each answered with its value as a
 * 4-byte big-endian integer. Any other connection sends one frame (a 2-byte big-endian length,
 * then modified-UTF-8 text) to AccountProtocol, which is answered with a frame of the same form
 * before the connection closes. serveWebConnection gathers one HTTP head plus its Content-Length
 * body for TopUpPage. The buffer and flags live in shared_ptrs captured by the handlers, so they
 * last as long as the connection.
 */
#include "connections.h"

#include "accountprotocol.h"
#include "codec.h"
#include "gatewaydesk.h"
#include "topuppage.h"

#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <memory>
#include <optional>

namespace {

// The most text bytes one account-server frame carries (its length is 2 bytes).
constexpr qsizetype kMaxFrameText = 0xFFFF;
// No gateway line or HTTP head is anywhere near this long.
constexpr qsizetype kMaxLine = 64 * 1024;

// The first gateway line also begins with these bytes; it is passed whole, "cmd=" included, to
// accept.
const QByteArray kGatewayStart = QByteArrayLiteral("cmd=");

// A peer that connects and then falls silent would hold its socket and buffer for as
// long as the service runs; after the time a client waits for a reply, nobody waits.
void closeWhenSilent(QTcpSocket *socket, int idleTimeoutMs, const std::function<void(const QString &)> &log)
{
    // The timer is parented to the socket, so it is deleted together with it.
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, idleTimeoutMs, log] {
        log(QStringLiteral("a connection sent nothing for %1 ms; closing").arg(idleTimeoutMs));
        socket->abort();
    });
    // Each readyRead restarts the single-shot timer, so the timeout counts from the last data
    // received, not from the moment of connecting.
    QObject::connect(socket, &QTcpSocket::readyRead, timer, qOverload<>(&QTimer::start));
    timer->start(idleTimeoutMs);
}

} // namespace

void serveServiceConnection(QTcpSocket *socket, AccountProtocol *account, GatewayDesk *gateway, int idleTimeoutMs,
                            const std::function<void(const QString &)> &log)
{
    // Turns off send coalescing, so the 4-byte replies and short frames go out without waiting.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    closeWhenSilent(socket, idleTimeoutMs, log);
    auto buffer = std::make_shared<QByteArray>();
    // Which protocol the connection speaks is known from its first four bytes.
    auto isGateway = std::make_shared<std::optional<bool>>();
    auto answered = std::make_shared<bool>(false);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [=] {
        if (*answered) {
            // One request per connection: whatever follows is dropped, not kept.
            socket->readAll();
            return;
        }
        buffer->append(socket->readAll());
        if (!isGateway->has_value()) {
            // Fewer than four bytes cannot yet tell "cmd=" from a frame, so the handler waits for
            // more.
            if (buffer->size() < kGatewayStart.size()) {
                return;
            }
            *isGateway = buffer->startsWith(kGatewayStart);
        }
        if (**isGateway) {
            qsizetype end;
            // Each complete line is answered in order. A trailing partial line stays in the buffer
            // for the next read. For example, "cmd=A\r\ncmd=B" gives one reply now and one later.
            while ((end = buffer->indexOf("\r\n")) >= 0) {
                QByteArray reply(4, '\0');
                // accept's value goes out in big-endian order: 0 as 00 00 00 00 and -1 as FF FF FF
                // FF.
                qToBigEndian<qint32>(gateway->accept(buffer->left(end)), reply.data());
                buffer->remove(0, end + 2);
                socket->write(reply);
            }
            // After the loop, what is left is one unfinished line; past 64 KiB it is treated as
            // never ending.
            if (buffer->size() > kMaxLine) {
                log(QStringLiteral("gateway: a line without its end; closing"));
                socket->abort();
            }
            return;
        }
        if (buffer->size() < 2) {
            return;
        }
        // The two-byte big-endian length: 0x01 0x02 means 258 bytes of text. Bytes after the frame
        // are ignored.
        const int size = (quint8(buffer->at(0)) << 8) | quint8(buffer->at(1));
        if (buffer->size() < 2 + size) {
            return;
        }
        *answered = true;
        // Text that does not decode gets no reply; the connection is closed after the log line.
        const std::optional<QString> request = Codec::fromModifiedUtf8(buffer->mid(2, size));
        const std::optional<QString> reply = request ? account->answer(*request) : std::optional<QString>();
        if (!request) {
            log(QStringLiteral("account: a request that is not modified UTF-8"));
        }
        const QByteArray text = reply ? Codec::toModifiedUtf8(*reply) : QByteArray();
        if (text.size() > kMaxFrameText) {
            // One frame cannot carry it; cutting it would send a wrong answer.
            log(QStringLiteral("account: the reply of %1 bytes does not fit in one frame; no reply").arg(text.size()));
        } else if (reply) {
            // The two-byte big-endian length, then the text. A 300-byte reply is prefixed 0x01
            // 0x2C.
            socket->write(QByteArray(1, char(text.size() >> 8)) + char(text.size() & 0xFF) + text);
        }
        // The connection closes only after the written reply has been sent.
        socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void serveWebConnection(QTcpSocket *socket, TopUpPage *page, int idleTimeoutMs,
                        const std::function<void(const QString &)> &log)
{
    closeWhenSilent(socket, idleTimeoutMs, log);
    auto buffer = std::make_shared<QByteArray>();
    auto done = std::make_shared<bool>(false);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [=] {
        if (*done) {
            // One request per connection: whatever follows is dropped, not kept.
            socket->readAll();
            return;
        }
        buffer->append(socket->readAll());
        // The head ends at the first blank line; until it comes, nothing is parsed.
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer->size() > kMaxLine) {
                socket->abort();
            }
            return;
        }
        // The lines are split on '\n', and each one is trimmed where it is used, so a trailing
        // '\r' does no harm.
        const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        qsizetype length = 0;
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            // The header name is matched in any case, and the last Content-Length wins. Without
            // the header there is no body. A value that is not a number reads as 0.
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
                length = line.mid(colon + 1).trimmed().toLongLong();
            }
        }
        if (length < 0 || length > kMaxLine) {
            socket->abort();
            return;
        }
        // Waits for the whole body. With the head ending at offset 100 and a length of 20, 124
        // bytes are needed.
        if (buffer->size() < headEnd + 4 + length) {
            return;
        }
        *done = true;
        // Only a request line of exactly three parts (method, target, version) reaches the page;
        // anything else gets a 400.
        const TopUpPage::Response response =
            requestLine.size() == 3 ? page->handle(requestLine[0], requestLine[1], buffer->mid(headEnd + 4, length))
                                    : TopUpPage::Response{400, "text/plain; charset=utf-8", {}, "bad request\n"};
        socket->write(response.bytes());
        socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}
