#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

class QTcpSocket;

// Where a reply's bytes come from: the connection in the program, a buffer in the
// fuzz targets and their replay test, so the reply readers run without sockets.
class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // Appends at most max bytes to into, waiting for at least one; an empty text
    // when some arrived, else why none will.
    virtual QString readSome(qint64 max, QByteArray &into) = 0;

    // Reads until into holds count bytes; they may arrive in any number of pieces.
    QString readUpTo(qint64 count, QByteArray &into);
};

// The bytes of a connection, waited for until a deadline.
class SocketSource : public ByteSource
{
public:
    SocketSource(QTcpSocket &socket, const QDeadlineTimer &deadline) : m_socket(socket), m_deadline(deadline) {}

    QString readSome(qint64 max, QByteArray &into) override;

private:
    QTcpSocket &m_socket;
    QDeadlineTimer m_deadline;
};

// Bytes held in memory, handed out in pieces of at most chunk bytes; after the
// last one the source reads as a closed connection.
class BufferSource : public ByteSource
{
public:
    explicit BufferSource(const QByteArray &bytes, qsizetype chunk = 4096);

    QString readSome(qint64 max, QByteArray &into) override;
    qsizetype remaining() const { return m_bytes.size() - m_position; }

private:
    QByteArray m_bytes;
    qsizetype m_chunk;
    qsizetype m_position = 0;
};

// The text of a closed connection, the same for both kinds of source.
QString closedConnectionText();

// Why a blocking wait on the socket came back empty: closed, timed out or its error.
QString socketProblem(const QTcpSocket &socket, const QDeadlineTimer &deadline);

// The blocking waits of both wire clients. Each blocks in slices (see RequestWait),
// so the windows stay alive while a reply is slow, and each answers an empty text
// when done, else why not.

// Writes all of bytes and waits until the system has taken them.
QString writeAll(QTcpSocket &socket, const QByteArray &bytes, const QDeadlineTimer &deadline);
