/*
 * Implements the reply waits: readUpTo repeats readSome until enough bytes are held. SocketSource
 * and writeAll wait on the socket in RequestWait slices, and BufferSource serves memory in bounded
 * pieces. Every result is a text, empty meaning success.
 */
#include "bytesource.h"

#include "requestwait.h"

#include <QTcpSocket>

#include <algorithm>

namespace {

// A slice of a blocking wait that ran out while the connection stays usable and
// the deadline is still ahead: the wait goes on.
bool onlyTheSliceRanOut(const QTcpSocket &socket, const QDeadlineTimer &deadline)
{
    return socket.error() == QAbstractSocket::SocketTimeoutError &&
           socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired();
}

} // namespace

QString closedConnectionText()
{
    return QStringLiteral("the server closed the connection");
}

QString socketProblem(const QTcpSocket &socket, const QDeadlineTimer &deadline)
{
    // Closed is checked first, so a connection lost after the deadline still reports as closed,
    // not timed out.
    if (socket.state() != QAbstractSocket::ConnectedState) {
        return closedConnectionText();
    }
    if (deadline.hasExpired()) {
        return QStringLiteral("timed out");
    }
    return socket.errorString();
}

QString ByteSource::readUpTo(qint64 count, QByteArray &into)
{
    while (into.size() < count) {
        // Asks only for what is missing: count 10 with 4 held lets readSome add at most 6.
        if (const QString problem = readSome(count - into.size(), into); !problem.isEmpty()) {
            return problem;
        }
    }
    return {};
}

QString writeAll(QTcpSocket &socket, const QByteArray &bytes, const QDeadlineTimer &deadline)
{
    if (socket.write(bytes) != bytes.size()) {
        return socket.errorString();
    }
    RequestWait::Slices slices(deadline);
    while (socket.bytesToWrite() > 0) {
        const int sliceMs = slices.next();
        // bytesToWrite is checked again after slices.next(), since the bytes may already be gone;
        // a wait that failed for any other reason ends the write.
        if (socket.bytesToWrite() == 0 || socket.waitForBytesWritten(sliceMs) || onlyTheSliceRanOut(socket, deadline)) {
            continue;
        }
        return socketProblem(socket, deadline);
    }
    return {};
}

QString SocketSource::readSome(qint64 max, QByteArray &into)
{
    RequestWait::Slices slices(m_deadline);
    while (m_socket.bytesAvailable() == 0) {
        const int sliceMs = slices.next();
        if (m_socket.bytesAvailable() > 0) {
            break;
        }
        if (m_socket.waitForReadyRead(sliceMs) || onlyTheSliceRanOut(m_socket, m_deadline)) {
            continue;
        }
        // A failed wait may still leave bytes buffered; those are read instead of reporting a
        // problem.
        if (m_socket.bytesAvailable() > 0) {
            break;
        }
        return socketProblem(m_socket, m_deadline);
    }
    into += m_socket.read(max);
    return {};
}

BufferSource::BufferSource(const QByteArray &bytes, qsizetype chunk)
    : m_bytes(bytes), m_chunk(std::max<qsizetype>(1, chunk))
{
}

QString BufferSource::readSome(qint64 max, QByteArray &into)
{
    if (m_position == m_bytes.size()) {
        return closedConnectionText();
    }
    // The smallest of three limits: max 10, chunk 4 and 3 remaining give 3 bytes.
    const qsizetype size = std::min<qsizetype>({qsizetype(max), m_chunk, remaining()});
    into += m_bytes.mid(m_position, size);
    m_position += size;
    return {};
}
