/*
 * Runs a scripted account server on a LoopbackThread. Each accepted socket buffers bytes until one
 * length-prefixed frame is complete, records it in the shared State and answers with an Action
 * from the script, the handler or the default. The caller's thread and the server thread touch
 * State only under its mutex, and each change wakes the condition that the wait functions sleep
 * on. The constructor blocks until the thread reports its port; a Send action writes its segments
 * one after another on timers and then closes the connection.
 */
#include "fakeaccountserver.h"

#include "codec.h"
#include "loopbackthread.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QTcpSocket>
#include <QTimer>
#include <QWaitCondition>

#include <algorithm>

QByteArray FakeAccountServer::frame(const QByteArray &payload)
{
    // The two-byte prefix cannot describe more than 65535 bytes, so the test stops here rather
    // than send a wrong length.
    if (payload.size() > kMaxFrameText) {
        qFatal("FakeAccountServer::frame: %lld bytes do not fit in one frame", qlonglong(payload.size()));
    }
    const auto size = quint16(payload.size());
    // High byte first: a 300-byte payload gets the prefix 0x01 0x2C.
    return QByteArray(1, char(size >> 8)) + char(size & 0xFF) + payload;
}

FakeAccountServer::Action FakeAccountServer::Action::reply(const QString &text)
{
    const QByteArray payload = Codec::toModifiedUtf8(text);
    if (payload.size() > kMaxFrameText) {
        // The real server cannot send this either: the client sees no reply at all.
        qWarning("FakeAccountServer: a reply of %lld bytes does not fit in one frame; closing without it",
                 qlonglong(payload.size()));
        return closeWithoutReply();
    }
    return raw({frame(payload)}, 0);
}

FakeAccountServer::Action FakeAccountServer::Action::replyAfter(const QString &text, int delayMs)
{
    Action action = reply(text);
    // Only a Send is delayed; a reply too long for a frame stays an immediate close.
    if (action.kind == Kind::Send) {
        // send() waits delayMs only between segments, so an empty first segment is written at once
        // and the real frame follows after delayMs.
        action.segments.prepend(QByteArray());
        action.delayMs = delayMs;
    }
    return action;
}

FakeAccountServer::Action FakeAccountServer::Action::emptyFrame()
{
    return reply(QString());
}

FakeAccountServer::Action FakeAccountServer::Action::closeWithoutReply()
{
    return Action{Kind::Close, {}, 0};
}

FakeAccountServer::Action FakeAccountServer::Action::silent()
{
    return Action{Kind::Silent, {}, 0};
}

FakeAccountServer::Action FakeAccountServer::Action::raw(const QList<QByteArray> &segments, int delayMs)
{
    return Action{Kind::Send, segments, delayMs};
}

struct FakeAccountServer::State
{
    mutable QMutex mutex;
    mutable QWaitCondition changed;
    bool started = false;
    quint16 port = 0;
    QList<Action> script;
    Handler handler;
    Action defaultAction = Action::emptyFrame();
    QList<Request> requests;
    int connections = 0;
    int closed = 0;
    int open = 0; // not forgotten by reset(): a connection may end after it

    // Waits until the condition, checked under the lock, holds.
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs) const
    {
        // The deadline is fixed once, so wake-ups for other changes do not stretch the total wait;
        // on time-out the condition is checked a last time under the lock.
        QDeadlineTimer deadline(timeoutMs);
        QMutexLocker locker(&mutex);
        while (!condition()) {
            if (!changed.wait(&mutex, deadline)) {
                return condition();
            }
        }
        return true;
    }
};

// The server's own thread, answering every request frame from the shared state.
class FakeAccountServer::Thread final : public LoopbackThread
{
public:
    Thread(std::shared_ptr<State> state, quint16 port) : LoopbackThread(port), m_state(std::move(state)) {}

protected:
    void listening(quint16 port) override
    {
        QMutexLocker locker(&m_state->mutex);
        m_state->port = port;
        m_state->started = true;
        m_state->changed.wakeAll();
    }

    void serve(QTcpSocket *socket) override
    {
        {
            QMutexLocker locker(&m_state->mutex);
            // Counted before any byte arrives, so waitUntilIdle() also waits for a connection that
            // has sent nothing yet.
            ++m_state->connections;
            ++m_state->open;
            m_state->changed.wakeAll();
        }
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Shared by the lambda across readyRead calls, since one frame may arrive in several
        // pieces.
        auto buffer = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, answered] {
            buffer->append(socket->readAll());
            // Only the first frame of a connection is answered; bytes after it are buffered and
            // ignored.
            if (*answered || buffer->size() < 2) {
                return;
            }
            // A prefix of 0x00 0x05 gives size 5, so 7 bytes must be buffered before the frame is
            // handled.
            const int size = (quint8(buffer->at(0)) << 8) | quint8(buffer->at(1));
            if (buffer->size() < 2 + size) {
                return;
            }
            *answered = true;
            const std::optional<QString> decoded = Codec::fromModifiedUtf8(buffer->mid(2, size));
            // A valid frame that decodes to a null string is recorded as an empty, non-null text,
            // so only a malformed frame leaves a null text.
            const QString text = decoded ? (decoded->isNull() ? QStringLiteral("") : *decoded) : QString();
            act(socket, take(Request{buffer->left(2 + size), text}));
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            {
                QMutexLocker locker(&m_state->mutex);
                ++m_state->closed;
                --m_state->open;
                m_state->changed.wakeAll();
            }
            // deleteLater() rather than delete, as the socket is still emitting the signal being
            // handled.
            socket->deleteLater();
        });
    }

    // Records the request and chooses its action: script, then handler, then default.
    Action take(const Request &request)
    {
        // The handler is copied out and run without the lock; a handler calling a public member
        // would otherwise block on the mutex it already holds.
        Handler handler;
        {
            QMutexLocker locker(&m_state->mutex);
            m_state->requests << request;
            m_state->changed.wakeAll();
            if (!m_state->script.isEmpty()) {
                // A scripted action is used once and dropped, and it wins even when a handler is
                // set.
                return m_state->script.takeFirst();
            }
            handler = m_state->handler;
        }
        if (handler) {
            if (std::optional<Action> action = handler(request.text)) {
                return *action;
            }
        }
        // Locked again, as setDefaultAction() may have run while the handler did.
        QMutexLocker locker(&m_state->mutex);
        return m_state->defaultAction;
    }

    static void act(QTcpSocket *socket, const Action &action)
    {
        switch (action.kind) {
        case Action::Kind::Send:
            send(socket, action.segments, 0, action.delayMs);
            break;
        case Action::Kind::Close:
            socket->disconnectFromHost();
            break;
        // Nothing is written or closed, so the connection stays open until the client ends it.
        case Action::Kind::Silent:
            break;
        }
    }

    static void send(QTcpSocket *socket, const QList<QByteArray> &segments, qsizetype index, int delayMs)
    {
        if (index >= segments.size()) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(segments.at(index));
        socket->flush();
        // The timer has the socket as context, so it is dropped if the socket is deleted first;
        // after the last segment the close is queued with no delay.
        QTimer::singleShot(index + 1 < segments.size() ? delayMs : 0, socket,
                           [socket, segments, index, delayMs] { send(socket, segments, index + 1, delayMs); });
    }

    std::shared_ptr<State> m_state;
};

FakeAccountServer::FakeAccountServer(quint16 port)
    : m_state(std::make_shared<State>()), m_thread(std::make_unique<Thread>(m_state, port))
{
    m_thread->start();
    // If started is not set within 30 s the result is ignored and m_port takes the port State
    // holds, 0 when nothing set it.
    m_state->waitUntil([this] { return m_state->started; }, 30000);
    QMutexLocker locker(&m_state->mutex);
    m_port = m_state->port;
}

FakeAccountServer::~FakeAccountServer()
{
    m_thread->quit();
    // Blocks until the thread has finished, before the State and thread members go.
    m_thread->wait();
}

void FakeAccountServer::enqueue(const Action &action)
{
    QMutexLocker locker(&m_state->mutex);
    m_state->script << action;
}

void FakeAccountServer::setHandler(Handler handler)
{
    QMutexLocker locker(&m_state->mutex);
    m_state->handler = std::move(handler);
}

void FakeAccountServer::setDefaultAction(const Action &action)
{
    QMutexLocker locker(&m_state->mutex);
    m_state->defaultAction = action;
}

QList<FakeAccountServer::Request> FakeAccountServer::requests() const
{
    QMutexLocker locker(&m_state->mutex);
    return m_state->requests;
}

QStringList FakeAccountServer::requestTexts() const
{
    QStringList texts;
    for (const Request &request : requests()) {
        texts << request.text;
    }
    return texts;
}

int FakeAccountServer::connectionCount() const
{
    QMutexLocker locker(&m_state->mutex);
    return m_state->connections;
}

int FakeAccountServer::closedCount() const
{
    QMutexLocker locker(&m_state->mutex);
    return m_state->closed;
}

bool FakeAccountServer::waitForRequests(int count, int timeoutMs) const
{
    return m_state->waitUntil([this, count] { return m_state->requests.size() >= count; }, timeoutMs);
}

bool FakeAccountServer::waitForClosed(int count, int timeoutMs) const
{
    return m_state->waitUntil([this, count] { return m_state->closed >= count; }, timeoutMs);
}

bool FakeAccountServer::waitForRequest(const QString &command, int timeoutMs) const
{
    // Command "login" matches "cmd=login" and "cmd=login&id=x" but not "cmd=login2".
    const QString exact = QStringLiteral("cmd=") + command;
    const QString prefix = exact + QLatin1Char('&');
    return m_state->waitUntil(
        [this, &exact, &prefix] {
            return std::any_of(m_state->requests.cbegin(), m_state->requests.cend(), [&](const Request &request) {
                return request.text == exact || request.text.startsWith(prefix);
            });
        },
        timeoutMs);
}

bool FakeAccountServer::waitUntilIdle(int timeoutMs) const
{
    // Runs before the wait, so connections the thread has not yet accepted are also counted in
    // open.
    m_thread->acceptWaiting();
    return m_state->waitUntil([this] { return m_state->open == 0; }, timeoutMs);
}

void FakeAccountServer::reset()
{
    // open is kept, since connections still alive after reset() lower it when they end.
    QMutexLocker locker(&m_state->mutex);
    m_state->script.clear();
    m_state->handler = nullptr;
    m_state->defaultAction = Action::emptyFrame();
    m_state->requests.clear();
    m_state->connections = 0;
    m_state->closed = 0;
}
