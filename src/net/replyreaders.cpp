/*
 * Reads the two servers' reply formats from a ByteSource through readUpTo. A short read or
 * undecodable text becomes nullopt with a reason in why, so a caller never gets a partly read
 * value.
 */
#include "replyreaders.h"

#include "codec.h"

#include <QtEndian>

namespace ReplyReaders {

std::optional<QString> accountFrame(ByteSource &source, QString *why)
{
    QByteArray header;
    if (const QString problem = source.readUpTo(2, header); !problem.isEmpty()) {
        *why = QStringLiteral("no reply: ") + problem;
        return std::nullopt;
    }
    // The two header bytes are read as unsigned, so a body is 0 to 65535 bytes long; for example,
    // header bytes 0x01 0x02 give 258.
    const qint64 size = qFromBigEndian<quint16>(header.constData());
    QByteArray body;
    if (const QString problem = source.readUpTo(size, body); !problem.isEmpty()) {
        *why = QStringLiteral("reply cut short: ") + problem;
        return std::nullopt;
    }
    std::optional<QString> text = Codec::fromModifiedUtf8(body);
    if (!text) {
        *why = QStringLiteral("the reply is not modified UTF-8");
    }
    return text;
}

std::optional<qint32> gatewayReply(ByteSource &source, QString *why)
{
    QByteArray reply;
    if (const QString problem = source.readUpTo(4, reply); !problem.isEmpty()) {
        *why = problem;
        return std::nullopt;
    }
    return qFromBigEndian<qint32>(reply.constData());
}

} // namespace ReplyReaders
