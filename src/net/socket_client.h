#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

class QTcpSocket;

// A failure of a gateway batch. It carries what failed and, per receiver and
// piece, the replies read before the break, so the caller can tell what went out.
class GatewayError : public std::runtime_error
{
public:
    GatewayError(const QString &what, const QList<QStringList> &replies);

    QString message() const { return m_message; }
    QList<QStringList> replies() const { return m_replies; }

private:
    QString m_message;
    QList<QStringList> m_replies;
};

// The SMS gateway client: one TCP connection per batch, one CP949 line per message
// piece, each answered by a 4-byte big-endian signed integer before the next line
// goes out (0 = accepted). Settings persist from batch to batch; every failure is
// raised as GatewayError.
class Socket_Client
{
public:
    Socket_Client();
    ~Socket_Client();
    Socket_Client(const Socket_Client &) = delete;
    Socket_Client &operator=(const Socket_Client &) = delete;

    void new_start();
    void setIs_Reserve(bool immediate);
    void setReserve_date(const QString &moment);
    void setSender(const QString &sender);
    void setSender_num(const QString &number);
    void setMessage(const QStringList &texts);

    // Sends one text per receiver and closes the connection; answers the decimal
    // text of the last reply, or "" when no line was sent.
    QString setReceiver_Data(const QStringList &receivers);
    // Called after every answered line with the receiver's index, its replies so far
    // and the number of lines it goes out in, so the caller can act between lines:
    // once the replies reach that number, the receiver's last line was answered and
    // the next receiver's first line has not gone out yet.
    void setLineAnswered(std::function<void(qsizetype receiver, const QStringList &replies, qsizetype lines)> callback);
    // Called before a receiver's first line goes out, with its index; when it answers
    // false the batch ends there: the connection is closed and nothing more is sent.
    void setReceiverDue(std::function<bool(qsizetype receiver)> callback);
    // Every reply of the last batch, per receiver and piece.
    QList<QStringList> replies() const { return m_replies; }

    static QStringList divide_msg(const QString &text);
    static QString getPrifix(const QString &prefix);
    // The number of lines a text goes out in: its lines joined by "%n" (empty lines
    // dropped), then cut into pieces.
    static qsizetype lineCount(const QString &text);

    // A receiver: digits only after trimming blanks, a carrier prefix of the
    // gateway's table and 7 or 8 further digits.
    static bool isValidReceiver(const QString &number);
    // A callback number: digits only, at most 12; an empty one passes.
    static bool isValidCallback(const QString &number);
    // The text as it may travel: control characters other than line feed dropped.
    static QString cleanMessage(const QString &text);

private:
    // A text's pieces as they go on the wire: its lines joined by "%n", then cut.
    static QStringList wirePieces(const QString &text);
    static QList<QByteArray> encodedPieces(const QString &text);
    void writeLine(const QByteArray &line, int timeoutMs);
    qint32 readReply(int timeoutMs);
    void closeConnection();
    // Closes the connection and raises, carrying the replies read so far.
    [[noreturn]] void fail(const QString &what);

    std::unique_ptr<QTcpSocket> m_socket;
    bool m_immediate = true;
    QString m_reserveDate;
    QString m_sender;
    QString m_senderNum;
    QStringList m_messages;
    QList<QStringList> m_replies;
    std::function<void(qsizetype, const QStringList &, qsizetype)> m_lineAnswered;
    std::function<bool(qsizetype)> m_receiverDue;
};
