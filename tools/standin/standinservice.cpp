#include "standinservice.h"

#include "accountbook.h"
#include "accountprotocol.h"
#include "codec.h"
#include "gatewaydesk.h"
#include "topuppage.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <memory>

namespace {

// The most text bytes one account-server frame carries (its length is 2 bytes).
constexpr qsizetype kMaxFrameText = 0xFFFF;
// No gateway line or HTTP head is anywhere near this long.
constexpr qsizetype kMaxLine = 64 * 1024;

const QByteArray kGatewayStart = QByteArrayLiteral("cmd=");

} // namespace

StandinService::StandinService(Options options) : m_options(std::move(options))
{
    if (!m_options.log) {
        m_options.log = [](const QString &) {};
    }
}

StandinService::~StandinService()
{
    quit();
    wait();
}

bool StandinService::startListening()
{
    start();
    QMutexLocker lock(&m_mutex);
    while (!m_started) {
        m_ready.wait(&m_mutex);
    }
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
    if (!m_options.dataFile.isEmpty() && !book.loaded()) {
        m_options.log(QStringLiteral("stand-in: starting a new book in ") + m_options.dataFile);
        book.save();
    }
    AccountProtocol account(book, m_options.log);
    GatewayDesk gateway(m_options.log);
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
        ports << (ok ? server->serverPort() : quint16(0));
        if (ok) {
            QTcpServer *raw = server.get();
            QObject::connect(raw, &QTcpServer::newConnection, raw, [=, this, &account, &gateway] {
                while (QTcpSocket *socket = raw->nextPendingConnection()) {
                    serveService(socket, &account, &gateway);
                }
            });
        }
        servers.push_back(std::move(server));
    }
    quint16 webPort = 0;
    QTcpServer web;
    if (m_options.webPort && web.listen(QHostAddress::LocalHost, *m_options.webPort)) {
        webPort = web.serverPort();
        QObject::connect(&web, &QTcpServer::newConnection, &web, [this, &web, &page] {
            while (QTcpSocket *socket = web.nextPendingConnection()) {
                serveWeb(socket, &page);
            }
        });
    } else if (m_options.webPort) {
        m_options.log(QStringLiteral("stand-in: cannot listen on web port %1; no top-up page").arg(*m_options.webPort));
    }
    {
        QMutexLocker lock(&m_mutex);
        m_servicePorts = ports;
        m_webPort = webPort;
        m_started = true;
        m_ready.wakeAll();
    }
    if (ports.contains(0)) {
        return;
    }
    exec();
}

void StandinService::serveService(QTcpSocket *socket, AccountProtocol *account, GatewayDesk *gateway)
{
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto buffer = std::make_shared<QByteArray>();
    // Which protocol the connection speaks is known from its first four bytes.
    auto isGateway = std::make_shared<std::optional<bool>>();
    auto answered = std::make_shared<bool>(false);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
        if (*answered) {
            // One request per connection: whatever follows is dropped, not kept.
            socket->readAll();
            return;
        }
        buffer->append(socket->readAll());
        if (!isGateway->has_value()) {
            if (buffer->size() < kGatewayStart.size()) {
                return;
            }
            *isGateway = buffer->startsWith(kGatewayStart);
        }
        if (**isGateway) {
            qsizetype end;
            while ((end = buffer->indexOf("\r\n")) >= 0) {
                QByteArray reply(4, '\0');
                qToBigEndian<qint32>(gateway->accept(buffer->left(end)), reply.data());
                buffer->remove(0, end + 2);
                socket->write(reply);
            }
            if (buffer->size() > kMaxLine) {
                m_options.log(QStringLiteral("gateway: a line without its end; closing"));
                socket->abort();
            }
            return;
        }
        if (buffer->size() < 2) {
            return;
        }
        const int size = (quint8(buffer->at(0)) << 8) | quint8(buffer->at(1));
        if (buffer->size() < 2 + size) {
            return;
        }
        *answered = true;
        const std::optional<QString> request = Codec::fromModifiedUtf8(buffer->mid(2, size));
        const std::optional<QString> reply = request ? account->answer(*request) : std::optional<QString>();
        if (!request) {
            m_options.log(QStringLiteral("account: a request that is not modified UTF-8"));
        }
        const QByteArray text = reply ? Codec::toModifiedUtf8(*reply) : QByteArray();
        if (text.size() > kMaxFrameText) {
            // One frame cannot carry it; cutting it would send a wrong answer.
            m_options.log(
                QStringLiteral("account: the reply of %1 bytes does not fit in one frame; no reply").arg(text.size()));
        } else if (reply) {
            socket->write(QByteArray(1, char(text.size() >> 8)) + char(text.size() & 0xFF) + text);
        }
        socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void StandinService::serveWeb(QTcpSocket *socket, TopUpPage *page)
{
    auto buffer = std::make_shared<QByteArray>();
    auto done = std::make_shared<bool>(false);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [=] {
        if (*done) {
            // One request per connection: whatever follows is dropped, not kept.
            socket->readAll();
            return;
        }
        buffer->append(socket->readAll());
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer->size() > kMaxLine) {
                socket->abort();
            }
            return;
        }
        const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        qsizetype length = 0;
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
                length = line.mid(colon + 1).trimmed().toLongLong();
            }
        }
        if (length < 0 || length > kMaxLine) {
            socket->abort();
            return;
        }
        if (buffer->size() < headEnd + 4 + length) {
            return;
        }
        *done = true;
        const TopUpPage::Response response =
            requestLine.size() == 3 ? page->handle(requestLine[0], requestLine[1], buffer->mid(headEnd + 4, length))
                                    : TopUpPage::Response{400, "text/plain; charset=utf-8", {}, "bad request\n"};
        socket->write(response.bytes());
        socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}
