/*
 * Runs a scripted line-and-reply server on a LoopbackThread, with all recorded state kept in
 * FakeGateway under m_mutex. On the server thread, listening() publishes the port and wakes the
 * constructor. serve() counts each connection and wires its readyRead and disconnected signals.
 * answer() splits the input at CR LF, records each line and writes a 4-byte big-endian reply as
 * the Script says. The test thread takes the lock to read recorded values and waits on m_changed
 * with deadlines; only the server thread touches sockets.
 */
#include "fakegateway.h"

#include "loopbackthread.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

// The listening side lives entirely on this thread; the owner only reads what it recorded.
class FakeGateway::Server : public LoopbackThread
{
public:
    Server(FakeGateway *owner, quint16 port) : LoopbackThread(port), m_owner(owner) {}

protected:
    void listening(quint16 port) override;
    void serve(QTcpSocket *socket) override;

private:
    // The three pointers are one connection's state: pending bytes, lines seen so far and whether
    // a close is pending. The shared_ptrs in serve()'s lambda own them, so they live as long as
    // that readyRead connection.
    void answer(QTcpSocket *socket, QByteArray *buffer, int *lineCount, bool *closing);

    FakeGateway *m_owner;
};

void FakeGateway::Server::listening(quint16 port)
{
    // The constructor sleeps on m_changed until m_listening has a value. Both fields must be set
    // under the lock before the wake, or it could miss the result.
    QMutexLocker lock(&m_owner->m_mutex);
    m_owner->m_port = port;
    m_owner->m_listening = port != 0;
    m_owner->m_changed.wakeAll();
}

void FakeGateway::Server::serve(QTcpSocket *socket)
{
    {
        QMutexLocker lock(&m_owner->m_mutex);
        ++m_owner->m_connections;
        ++m_owner->m_open;
    }
    // Each connection gets its own buffer, counter and flag, so line indices restart at 0 per
    // connection and Script.replies[i] applies within each connection. The lambda copies the
    // shared_ptrs, which keeps them alive.
    auto buffer = std::make_shared<QByteArray>();
    auto lineCount = std::make_shared<int>(0);
    auto closing = std::make_shared<bool>(false);
    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                     [=, this] { answer(socket, buffer.get(), lineCount.get(), closing.get()); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
        QMutexLocker lock(&m_owner->m_mutex);
        ++m_owner->m_closed;
        --m_owner->m_open;
        m_owner->m_changed.wakeAll();
        // Both lambdas use the socket as context, so they are disconnected when it is deleted.
        // deleteLater defers that deletion until the socket's own signal has returned.
        socket->deleteLater();
    });
}

void FakeGateway::Server::answer(QTcpSocket *socket, QByteArray *buffer, int *lineCount, bool *closing)
{
    // The script is copied once per readyRead, so a setScript during a batch only affects later
    // reads.
    const QByteArray bytes = socket->readAll();
    Script script;
    {
        QMutexLocker lock(&m_owner->m_mutex);
        m_owner->m_received += bytes;
        script = m_owner->m_script;
    }
    *buffer += bytes;
    qsizetype end = -1;
    // Once a close is pending, no further line is taken. Bytes after the closing line stay in
    // m_received but never reach m_lines.
    while (!*closing && (end = buffer->indexOf("\r\n")) >= 0) {
        const int index = (*lineCount)++;
        {
            QMutexLocker lock(&m_owner->m_mutex);
            m_owner->m_lines << buffer->left(end);
        }
        buffer->remove(0, end + 2);
        if (script.silentFromLine >= 0 && index >= script.silentFromLine) {
            continue;
        }
        QByteArray reply(4, '\0');
        qToBigEndian<qint32>(index < script.replies.size() ? script.replies.at(index) : 0, reply.data());
        // With closeAfterLines 2, index 1 gives close true, so the second line's reply is the last
        // and the socket disconnects after writing it.
        const bool close = script.closeAfterLines >= 0 && index + 1 >= script.closeAfterLines;
        *closing = close;
        const auto finish = [socket, close](const QByteArray &rest) {
            socket->write(rest);
            if (close) {
                socket->disconnectFromHost();
            }
        };
        // The split delay wins over replyDelayMs. Both timers use the socket as context, so
        // deleting the socket cancels a pending half or reply.
        if (script.splitReplyDelayMs > 0) {
            socket->write(reply.left(2));
            socket->flush();
            QTimer::singleShot(script.splitReplyDelayMs, socket, [finish, rest = reply.mid(2)] { finish(rest); });
        } else if (script.replyDelayMs > 0) {
            QTimer::singleShot(script.replyDelayMs, socket, [finish, reply] { finish(reply); });
        } else {
            finish(reply);
        }
    }
}

FakeGateway::FakeGateway(quint16 port) : m_server(std::make_unique<Server>(this, port))
{
    m_server->start();
    QMutexLocker lock(&m_mutex);
    // The loop waits through spurious wakeups. port() is meaningful only once this constructor has
    // returned.
    while (!m_listening.has_value()) {
        m_changed.wait(&m_mutex);
    }
    if (!*m_listening) {
        qWarning("FakeGateway: cannot listen on 127.0.0.1");
    }
}

FakeGateway::~FakeGateway()
{
    // quit() ends exec() in run(), and wait() makes sure the server thread has stopped writing
    // members before they are destroyed.
    m_server->quit();
    m_server->wait();
}

void FakeGateway::setScript(const Script &script)
{
    QMutexLocker lock(&m_mutex);
    m_script = script;
}

void FakeGateway::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
    m_received.clear();
    m_connections = 0;
    m_closed = 0;
}

QList<QByteArray> FakeGateway::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

QByteArray FakeGateway::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

int FakeGateway::connections() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

bool FakeGateway::waitForClosedConnections(int count, int timeoutMs) const
{
    // One deadline bounds the total wait across repeated wakeups. On time-out the count is checked
    // once more before returning.
    const QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (m_closed < count) {
        if (!m_changed.wait(&m_mutex, deadline)) {
            return m_closed >= count;
        }
    }
    return true;
}

bool FakeGateway::waitUntilIdle(int timeoutMs) const
{
    // This first accepts connections still queued on the listening socket, so m_open already
    // counts them when the wait begins.
    m_server->acceptWaiting();
    const QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (m_open > 0) {
        if (!m_changed.wait(&m_mutex, deadline)) {
            return m_open == 0;
        }
    }
    return true;
}
