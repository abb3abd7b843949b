#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QWaitCondition>

#include <memory>
#include <optional>

// A stand-in SMS gateway on its own thread, listening on 127.0.0.1.
// It records every line byte for byte (the raw CP949 bytes, split at CR LF) and
// answers each with a 4-byte big-endian integer from its script. A blocking client
// on the caller's thread can talk to it without an event loop there.
class FakeGateway
{
public:
    struct Script
    {
        // Line i of a connection is answered replies[i]; lines beyond the list 0.
        QList<qint32> replies;
        // Close the connection after answering this many lines of it; -1 never.
        int closeAfterLines = -1;
        // From this line of a connection on, read but never answer; -1 never.
        int silentFromLine = -1;
        // When positive, each reply goes out in two halves this many ms apart.
        int splitReplyDelayMs = 0;
        // When positive, each reply goes out whole this many ms after its line.
        int replyDelayMs = 0;
    };

    // Listens on 127.0.0.1 at the given port (0: any free port) before returning.
    explicit FakeGateway(quint16 port = 0);
    ~FakeGateway();
    FakeGateway(const FakeGateway &) = delete;
    FakeGateway &operator=(const FakeGateway &) = delete;

    // 0 when the gateway could not listen.
    quint16 port() const { return m_port; }

    void setScript(const Script &script);
    // Forgets the recorded lines, bytes and connections.
    void clear();

    // Every complete line of every connection, without its CR LF, in arrival order.
    QList<QByteArray> lines() const;
    // Every byte received, including any unterminated rest.
    QByteArray received() const;
    int connections() const;
    // Waits until this many connections have been closed by the client (or the fake),
    // after which everything they sent has been read.
    bool waitForClosedConnections(int count, int timeoutMs) const;
    // Waits until every connection opened before the call, also one not yet accepted,
    // has ended: all that a client sent before the call has been recorded. Call it
    // before clear() between tests, and before looking for a line or connection that
    // must not have come.
    bool waitUntilIdle(int timeoutMs = 5000) const;

private:
    class Server;

    mutable QMutex m_mutex;
    mutable QWaitCondition m_changed;
    Script m_script;
    QList<QByteArray> m_lines;
    QByteArray m_received;
    int m_connections = 0;
    int m_closed = 0;
    int m_open = 0; // not forgotten by clear(): a connection may end after it
    quint16 m_port = 0;
    std::optional<bool> m_listening;
    std::unique_ptr<Server> m_server;
};
