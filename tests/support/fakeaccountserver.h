#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// A stand-in for the account server on 127.0.0.1, running on its own thread so
// that a client blocking on the caller's thread can talk to it. Each connection
// carries one request frame (2-byte big-endian length, modified UTF-8); every
// complete frame is recorded byte for byte and then answered by the next
// scripted action, else by the handler, else by the default action.
// All public members may be called from any thread.
class FakeAccountServer
{
public:
    // What the server does once a request frame is complete.
    struct Action
    {
        enum class Kind { Send, Close, Silent };
        Kind kind = Kind::Send;
        QList<QByteArray> segments; // Send: written in this order, delayMs apart, then the server closes
        int delayMs = 0;

        // One reply frame holding the text. A text longer than one frame holds is
        // refused: the server then closes without a reply, as the real one must.
        static Action reply(const QString &text);
        // The same reply, sent only after delayMs, as from a distant or busy server.
        static Action replyAfter(const QString &text, int delayMs);
        // A reply frame of length 0.
        static Action emptyFrame();
        // The server closes the connection without a reply.
        static Action closeWithoutReply();
        // The server keeps the connection open and never answers.
        static Action silent();
        // Bytes written as they are (a malformed or short frame, or one frame cut
        // into several TCP segments), then the server closes.
        static Action raw(const QList<QByteArray> &segments, int delayMs = 30);
    };

    // Called on the server's thread with the decoded request (a null string when
    // the frame is not modified UTF-8); nullopt leaves the request to the default.
    using Handler = std::function<std::optional<Action>(const QString &request)>;

    struct Request
    {
        QByteArray frame; // length prefix and text bytes, as received
        QString text;     // decoded; null when malformed
    };

    // Listens on 127.0.0.1 at the given port (0: any free port) before returning.
    explicit FakeAccountServer(quint16 port = 0);
    ~FakeAccountServer();
    FakeAccountServer(const FakeAccountServer &) = delete;
    FakeAccountServer &operator=(const FakeAccountServer &) = delete;

    // 0 when the server could not listen.
    quint16 port() const { return m_port; }

    // Actions for the next request frames, one each, in order.
    void enqueue(const Action &action);
    void setHandler(Handler handler);
    // Answers requests that neither the script nor the handler took; at first emptyFrame().
    void setDefaultAction(const Action &action);

    QList<Request> requests() const;
    QStringList requestTexts() const;
    // Connections accepted, and connections that have ended (closed by either side).
    int connectionCount() const;
    int closedCount() const;
    // Wait until at least count request frames have arrived / connections have ended.
    bool waitForRequests(int count, int timeoutMs = 5000) const;
    bool waitForClosed(int count, int timeoutMs = 5000) const;
    // Wait until a request of this command ("update_charge": "cmd=update_charge&..."
    // or "cmd=update_charge") has arrived; a client that sends without waiting for a
    // reply may have returned long before.
    bool waitForRequest(const QString &command, int timeoutMs = 5000) const;
    // Wait until every connection opened before the call, also one not yet accepted,
    // has ended: all that a client sent before the call has been recorded. Call it
    // before reset() between tests, and before looking for a request that must not
    // have been sent.
    bool waitUntilIdle(int timeoutMs = 5000) const;

    // The most text bytes that one frame carries.
    static constexpr qsizetype kMaxFrameText = 0xFFFF;

    // A frame as the wire carries it: 2-byte big-endian length, then the bytes
    // (at most kMaxFrameText of them; more is a fault of the test).
    static QByteArray frame(const QByteArray &payload);

    // Forgets the records, the script and the handler, and restores the default action.
    void reset();

private:
    struct State;
    class Thread;
    std::shared_ptr<State> m_state;
    std::unique_ptr<Thread> m_thread;
    quint16 m_port = 0;
};
