#pragma once

#include "all_database.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class Socket_Client;

// One send, fixed once the sender's checks have passed: who gets which text, how it
// is logged and what it costs.
struct SendBatch
{
    struct Recipient
    {
        QString number;
        QString text;    // as it goes out
        QString logText; // as the log keeps it
        QString group;
        QString name;
        qint64 pieces = 1; // the pieces it is charged
    };
    // Recipients that share one gateway connection and one reservation moment.
    struct Conversation
    {
        QList<Recipient> recipients;
        QString gatewayMoment; // reserved sends: the gateway's twelve digits
        QString logMoment;     // reserved sends: the log's reservation text
    };
    // The prepaid balance, the price of one piece, and the number whose balance it is.
    struct Charge
    {
        QString balance;
        QString price;
        QString telGrp;
        QString telNo;

        // The balance after charging that many pieces; nullopt when the balance or
        // the price is not a number, or when the charge overflows.
        std::optional<qint64> after(qint64 pieces) const;
    };

    QList<Conversation> conversations;
    QString callback;
    bool immediate = true;
    // False: nothing goes to the gateway; the rows wait in the log for the junior device.
    bool throughGateway = true;
    QString sendType;
    QString sendFlag = QStringLiteral("1");
    QString owner; // the rows' owner; null: the signed-in ID
    // One row per log piece of the text; otherwise one row per recipient.
    bool logPerPiece = true;
    std::optional<Charge> charge;

    qsizetype recipientCount() const;
};

// Runs a send against the gateway client and the store, without widgets: each
// conversation on a connection of its own, each recipient's log rows written as
// soon as all its lines were answered 0, before the next recipient's lines go out,
// and the new balance reported as soon as the last conversation ends. The caller
// shows boxes only after run() returns, so a send cut short by a kill leaves the
// record of what went out, give or take the one recipient in flight.
// A recipient goes out only once its rows can be written: the database's write lock
// is taken before its first line and held until its rows are committed. When it
// cannot be taken (another program holds the database past the busy time-out) the
// send stops before that recipient, as a send that fails there stops.
class SendRun
{
public:
    struct Outcome
    {
        // In order: the recipients whose every line was answered 0 (without the
        // gateway: those logged).
        QList<qsizetype> accepted;
        // Of those, the recipients that went out through the gateway but whose log
        // rows could not be written: sent and charged, missing from the history.
        QList<qsizetype> unlogged;
        // The balance reported to the account server, when one was.
        std::optional<qint64> balance;
        // The send stopped before a recipient because another program held the local
        // database past its busy time-out.
        bool databaseInUse = false;
    };

    SendRun(Socket_Client &gateway, All_DataBase &store);

    // After every answered line: the recipients finished so far and their number.
    void setProgress(std::function<void(qsizetype done, qsizetype total)> callback);
    // After an accepted recipient's rows were written, before the next recipient's
    // lines go out; recipients are counted over all conversations.
    void setAccepted(std::function<void(qsizetype recipient)> callback);

    Outcome run(const SendBatch &batch);

private:
    void converse(const SendBatch::Conversation &conversation, qsizetype first);
    // Takes the write lock for a recipient's rows; false when it cannot, which stops the send.
    bool lockFor(qsizetype index);
    // One recipient's lines were all answered (or, without the gateway, it is due):
    // logs it and counts it accepted when every answer was 0.
    void finish(const SendBatch::Conversation &conversation, const SendBatch::Recipient &recipient, qsizetype index,
                bool answeredZero);
    // Writes the recipient's rows, all or none; false when they could not be written.
    bool log(const SendBatch::Conversation &conversation, const SendBatch::Recipient &recipient);
    QStringList logPieces(const QString &text);
    void reportBalance();

    Socket_Client &m_gateway;
    All_DataBase &m_store;
    std::function<void(qsizetype, qsizetype)> m_progress;
    std::function<void(qsizetype)> m_accepted;

    // The state of the current run.
    const SendBatch *m_batch = nullptr;
    qsizetype m_total = 0;
    Outcome m_outcome;
    qint64 m_chargedPieces = 0;
    bool m_stopped = false;
    // Held from before a recipient's first line until its rows are written.
    std::optional<All_DataBase::WriteLock> m_lock;
    // How long the send may hold the database in a row before it lets another program
    // have a turn, and since when it has held it.
    qint64 m_turnMs = 0;
    QElapsedTimer m_holding;
    // What the current conversation's rows share, worked out at its first row.
    const SendBatch::Conversation *m_logConversation = nullptr;
    std::optional<All_DataBase::MsgLogSend> m_logSend;
    // A batch mostly logs one text for many recipients: each is split once.
    QHash<QString, QStringList> m_logPieces;
};

// Shown after a send's own box when messages went out that the sending history lacks,
// so the subscriber does not look for them there in vain.
void noticeUnlogged(QWidget *parent, qsizetype unlogged);
