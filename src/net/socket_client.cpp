/*
 * Sends SMS batches to the gateway. new_start opens one connection and the setters store the
 * batch's options. setReceiver_Data checks every receiver, the callback number and the text count
 * before writing; it then sends each receiver's text as CP949 lines, one per piece, and waits for
 * each reply before the next line. The connection is closed after the batch or on any failure, so
 * each batch needs its own new_start, and every failure throws GatewayError carrying the replies
 * read so far.
 */
#include "socket_client.h"

#include "bytesource.h"
#include "codec.h"
#include "hostconnect.h"
#include "piecesplit.h"
#include "replyreaders.h"
#include "requestsocket.h"
#include "settings.h"
#include "textrules.h"
#include "trace.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QRegularExpression>
#include <QTcpSocket>

namespace {

// Stands between a text's lines on the wire; the line feeds themselves never reach a piece, since
// wirePieces splits on them.
const QString kLineBreak = QStringLiteral("%n");

// A null text goes out as the word null, while an empty one goes out as nothing, as in "&sender=".
QString orNull(const QString &value)
{
    return value.isNull() ? QStringLiteral("null") : value;
}

} // namespace

// Keeps the text as a QString beside what(), which holds it as UTF-8 through toStdString.
GatewayError::GatewayError(const QString &what, const QList<QStringList> &replies)
    : std::runtime_error(what.toStdString()), m_message(what), m_replies(replies)
{
}

Socket_Client::Socket_Client() = default;

Socket_Client::~Socket_Client() = default;

void Socket_Client::new_start()
{
    const QString host = Settings::gatewayHost();
    const quint16 port = Settings::gatewayPort();
    // Replaces any earlier socket, which is destroyed and so aborted; on a failed connect it is
    // dropped again before the throw, so setReceiver_Data then refuses with the no-connection
    // message.
    m_socket = std::make_unique<RequestSocket>();
    if (const QString problem = connectWithin(*m_socket, host, port, Settings::connectTimeoutMs());
        !problem.isEmpty()) {
        const QString what = QStringLiteral("연결할 수 없습니다 (%1:%2): %3").arg(host).arg(port).arg(problem);
        m_socket.reset();
        Trace::error(QStringLiteral("SMS 게이트웨이 오류: ") + what);
        throw GatewayError(what, {});
    }
    Trace::line(QStringLiteral("SMS 게이트웨이 연결: %1:%2").arg(host).arg(port));
}

void Socket_Client::setIs_Reserve(bool immediate)
{
    m_immediate = immediate;
}

void Socket_Client::setReserve_date(const QString &moment)
{
    m_reserveDate = moment;
}

void Socket_Client::setSender(const QString &sender)
{
    m_sender = sender;
}

void Socket_Client::setSender_num(const QString &number)
{
    m_senderNum = number;
}

void Socket_Client::setMessage(const QStringList &texts)
{
    m_messages = texts;
}

void Socket_Client::setLineAnswered(std::function<void(qsizetype, const QStringList &, qsizetype)> callback)
{
    m_lineAnswered = std::move(callback);
}

void Socket_Client::setReceiverDue(std::function<bool(qsizetype)> callback)
{
    m_receiverDue = std::move(callback);
}

// The previous batch's replies are cleared first, so a GatewayError raised by validation carries
// none.
QString Socket_Client::setReceiver_Data(const QStringList &receivers)
{
    m_replies.clear();
    // fail never returns: each refusal below throws and closes the connection, so a refused batch
    // needs another new_start.
    if (!m_socket) {
        fail(QStringLiteral("연결이 없습니다 (new_start 필요)"));
    }
    // Everything that could refuse the batch is checked before the first byte goes out.
    QStringList numbers;
    for (const QString &receiver : receivers) {
        if (!isValidReceiver(receiver)) {
            fail(QStringLiteral("수신 번호가 올바르지 않습니다"));
        }
        numbers << receiver.trimmed();
    }
    if (!isValidCallback(m_senderNum)) {
        fail(QStringLiteral("회신 번호가 올바르지 않습니다"));
    }
    // Texts pair with receivers by index and extra texts are ignored; 3 receivers with 2 texts are
    // refused before any line is written.
    if (m_messages.size() < receivers.size()) {
        fail(QStringLiteral("수신자 %1명에 메시지가 %2개뿐입니다").arg(receivers.size()).arg(m_messages.size()));
    }

    const int replyTimeout = Settings::replyTimeoutMs();
    // Shared by every line of the batch: immediate sending ends with "&sndtype=D&issoon=A",
    // reserved sending with "&sndtype=R&rdate=" plus the date (or null when none was set), each
    // followed by CR LF.
    const QByteArray ending =
        Codec::toCp949((m_immediate ? QStringLiteral("&sndtype=D&issoon=A")
                                    : QStringLiteral("&sndtype=R&rdate=") + orNull(m_reserveDate)) +
                       QStringLiteral("\r\n"));
    // A batch mostly sends one text to many receivers: each distinct text is cut
    // and encoded once.
    QHash<QString, QList<QByteArray>> encoded;
    QString last;
    // Each line starts with the carrier code and the remaining digits, so "0111234567" gives
    // code=11 and rnumb=1234567; the callback number, the sender, one piece and the shared ending
    // follow.
    for (qsizetype u = 0; u < numbers.size(); ++u) {
        auto known = encoded.constFind(m_messages.at(u));
        if (known == encoded.constEnd()) {
            known = encoded.insert(m_messages.at(u), encodedPieces(m_messages.at(u)));
        }
        const QList<QByteArray> &pieces = *known;
        // Validation above guarantees a carrier code and a callback number.
        const QByteArray head =
            Codec::toCp949(QStringLiteral("cmd=SMS_SINGLE&code=") + getPrifix(numbers.at(u).left(3)) +
                           QStringLiteral("&rnumb=") + numbers.at(u).mid(3) + QStringLiteral("&cbnumb=") + m_senderNum +
                           QStringLiteral("&sender=") + orNull(m_sender) + QStringLiteral("&msg="));
        // Asked after the receiver's pieces are encoded but before its first line goes out. A
        // false answer skips to closing, and the batch then answers the previous receiver's last
        // reply, or an empty text for the first receiver.
        if (m_receiverDue && !m_receiverDue(u)) {
            break;
        }
        // One reply list per receiver begun, each growing by one entry per answered line.
        m_replies.append(QStringList());
        for (qsizetype p = 0; p < pieces.size(); ++p) {
            writeLine(head + pieces.at(p) + ending, replyTimeout);
            // Any reply value lets the batch go on; only a missing one stops it, by throwing with
            // the replies so far.
            last = QString::number(readReply(replyTimeout));
            m_replies.last().append(last);
            // The line itself stays out of the trace: the recovery SMS carries a password.
            // One pass over the pattern: this line is written for every line sent.
            Trace::line(QStringLiteral("SMS 전송: 수신자 %1/%2, 조각 %3/%4, 응답 %5")
                            .arg(QString::number(u + 1), QString::number(numbers.size()), QString::number(p + 1),
                                 QString::number(pieces.size()), last));
            if (m_lineAnswered) {
                m_lineAnswered(u, m_replies.last(), pieces.size());
            }
        }
    }
    // Reached after the last receiver or a false due answer; the connection is never kept between
    // batches.
    closeConnection();
    return last;
}

void Socket_Client::writeLine(const QByteArray &line, int timeoutMs)
{
    // Each write gets its own deadline of timeoutMs, separate from the read that follows it.
    if (const QString problem = writeAll(*m_socket, line, QDeadlineTimer(timeoutMs)); !problem.isEmpty()) {
        fail(QStringLiteral("전송 실패: ") + problem);
    }
}

qint32 Socket_Client::readReply(int timeoutMs)
{
    // A fresh deadline for every reply: no single reply waits longer than timeoutMs, though a
    // batch of many lines can take many times that.
    SocketSource source(*m_socket, QDeadlineTimer(timeoutMs));
    QString problem;
    const std::optional<qint32> reply = ReplyReaders::gatewayReply(source, &problem);
    if (!reply) {
        fail(QStringLiteral("응답을 받지 못했습니다 (%1 ms 한도): ").arg(timeoutMs) + problem);
    }
    return *reply;
}

void Socket_Client::closeConnection()
{
    // Does nothing without a socket, as after a failed new_start or a finished batch.
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
}

void Socket_Client::fail(const QString &what)
{
    // Closing comes before the throw, so no GatewayError leaves the connection open; m_replies
    // goes with it so the caller can see which lines were answered.
    closeConnection();
    Trace::error(QStringLiteral("SMS 게이트웨이 오류: ") + what);
    throw GatewayError(what, m_replies);
}

QStringList Socket_Client::wirePieces(const QString &text)
{
    // Control characters are dropped first, then the text splits at line feeds with empty lines
    // dropped: "a\n\nb" is joined as "a%nb%n" before divide_msg.
    const QStringList lines = cleanMessage(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString joined;
    for (const QString &line : lines) {
        joined += line + kLineBreak;
    }
    return divide_msg(joined);
}

QList<QByteArray> Socket_Client::encodedPieces(const QString &text)
{
    QList<QByteArray> pieces;
    // One CP949 byte array per piece, in order; setReceiver_Data caches the result per distinct
    // text.
    for (const QString &piece : wirePieces(text)) {
        pieces << Codec::toCp949(piece);
    }
    return pieces;
}

qsizetype Socket_Client::lineCount(const QString &text)
{
    // Built from the same pieces setReceiver_Data sends, so it equals the number of lines and of
    // replies for a receiver with this text.
    return wirePieces(text).size();
}

QStringList Socket_Client::divide_msg(const QString &text)
{
    // A text of two characters or fewer after trimming becomes empty instead of being chopped.
    const QString trimmed = trimControl(text);
    // Drop the trailing "%n" that the batch appended to the last line.
    return cutIntoPieces(trimmed.size() > 2 ? trimmed.chopped(2) : QString(QLatin1String("")));
}

QString Socket_Client::getPrifix(const QString &prefix)
{
    static const QStringList prefixes = {QStringLiteral("011"), QStringLiteral("016"), QStringLiteral("017"),
                                         QStringLiteral("018"), QStringLiteral("019")};
    // Answers the prefix without its leading digit, so "017" gives "17"; any other prefix, "010"
    // among them, gives a null text, which isValidReceiver tests with isNull.
    return prefixes.contains(prefix) ? prefix.mid(1) : QString();
}

bool Socket_Client::isValidReceiver(const QString &number)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{10,11}")));
    const QString trimmed = number.trimmed();
    // setReceiver_Data sends the trimmed number, so blanks around it are accepted but blanks
    // inside it are not.
    return pattern.match(trimmed).hasMatch() && !getPrifix(trimmed.left(3)).isNull();
}

bool Socket_Client::isValidCallback(const QString &number)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{0,12}")));
    // Not trimmed, unlike a receiver, because it goes into the line as stored: a leading or
    // trailing blank refuses it.
    return pattern.match(number).hasMatch();
}

QString Socket_Client::cleanMessage(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar ch : text) {
        // Keeps everything from space upward plus line feed, so tab, CR and the other C0 controls
        // are dropped; a CR LF break becomes a single line feed.
        if (ch.unicode() >= 0x20 || ch == QLatin1Char('\n')) {
            clean += ch;
        }
    }
    return clean;
}
