#include "bytesource.h"

#include <QTcpSocket>

#include <algorithm>

QString closedConnectionText()
{
    return QStringLiteral("the server closed the connection");
}

QString ByteSource::readUpTo(qint64 count, QByteArray &into)
{
    while (into.size() < count) {
        if (const QString problem = readSome(count - into.size(), into); !problem.isEmpty()) {
            return problem;
        }
    }
    return {};
}

QString SocketSource::readSome(qint64 max, QByteArray &into)
{
    while (m_socket.bytesAvailable() == 0) {
        const int waitMs = m_deadline.isForever() ? -1 : int(std::max<qint64>(0, m_deadline.remainingTime()));
        if (m_socket.waitForReadyRead(waitMs)) {
            continue;
        }
        if (m_socket.bytesAvailable() > 0) {
            break;
        }
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            return closedConnectionText();
        }
        if (m_deadline.hasExpired()) {
            return QStringLiteral("timed out");
        }
        return m_socket.errorString();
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
    const qsizetype size = std::min<qsizetype>({qsizetype(max), m_chunk, remaining()});
    into += m_bytes.mid(m_position, size);
    m_position += size;
    return {};
}
