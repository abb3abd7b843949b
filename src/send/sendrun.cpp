/*
 * Carries out one send batch, counting recipients across its conversations. With the gateway, each
 * conversation is handed to the gateway client with callbacks that take the database write lock
 * before a recipient's lines and log the recipient once all its lines are answered. Without the
 * gateway, each recipient is locked and logged in turn. The lock lives in m_lock: lockFor takes
 * it, and finish or the end of converse releases it. A failed lock sets m_stopped, which ends the
 * walk. The pieces of accepted recipients are summed and reported as the new balance at the end.
 */
#include "sendrun.h"

#include "lockwait.h"
#include "messagerules.h"
#include "requestwait.h"
#include "seams.h"
#include "socket_client.h"
#include "socket_client_log.h"
#include "trace.h"

#include <algorithm>
#include <utility>

namespace {

// Long enough that a program waiting for the database, which tries again every few
// tens of milliseconds, takes it meanwhile.
constexpr int kGiveWayMs = 150;

// An empty reply list does not count as accepted.
bool allZero(const QStringList &replies)
{
    return !replies.isEmpty() &&
           std::all_of(replies.cbegin(), replies.cend(), [](const QString &reply) { return reply == u"0"; });
}

} // namespace

// Recipients is 1 because pieces is already the sum of every accepted recipient's pieces.
std::optional<qint64> SendBatch::Charge::after(qint64 pieces) const
{
    return MessageRules::balanceAfter(balance, price, 1, pieces);
}

qsizetype SendBatch::recipientCount() const
{
    qsizetype count = 0;
    for (const Conversation &conversation : conversations) {
        count += conversation.recipients.size();
    }
    return count;
}

SendRun::SendRun(Socket_Client &gateway, All_DataBase &store) : m_gateway(gateway), m_store(store)
{
}

void SendRun::setProgress(std::function<void(qsizetype, qsizetype)> callback)
{
    m_progress = std::move(callback);
}

void SendRun::setAccepted(std::function<void(qsizetype)> callback)
{
    m_accepted = std::move(callback);
}

// Every piece of per-run state is reset here and m_outcome is exchanged out, so one SendRun can be
// reused. A busy time-out of 0 or 1 ms gives m_turnMs 0, which turns off giving way in lockFor.
SendRun::Outcome SendRun::run(const SendBatch &batch)
{
    m_batch = &batch;
    m_total = batch.recipientCount();
    m_outcome = {};
    m_chargedPieces = 0;
    m_stopped = false;
    // No program waits longer than its busy time-out for the database, so this send
    // never holds it for more than half of that in a row.
    m_turnMs = LockWait::busyTimeoutMs() / 2;
    m_holding.invalidate();
    m_logConversation = nullptr;
    m_logSend.reset();
    m_logPieces.clear();

    qsizetype first = 0;
    for (const SendBatch::Conversation &conversation : batch.conversations) {
        if (m_stopped) {
            break;
        }
        if (batch.throughGateway) {
            converse(conversation, first);
        } else {
            // A failed lock ends this loop, and it also sets m_stopped, which ends the outer loop.
            // Progress is reported even when the recipient's rows failed.
            for (qsizetype i = 0; i < conversation.recipients.size() && lockFor(first + i); ++i) {
                finish(conversation, conversation.recipients.at(i), first + i, true);
                if (m_progress) {
                    m_progress(first + i + 1, m_total);
                }
            }
        }
        first += conversation.recipients.size();
    }
    // Runs after a stop too, so recipients accepted before the stop are still charged.
    reportBalance();
    m_batch = nullptr;
    return std::exchange(m_outcome, {});
}

// Both callbacks capture this call's conversation by reference, so they are cleared before it
// returns.
void SendRun::converse(const SendBatch::Conversation &conversation, qsizetype first)
{
    if (conversation.recipients.isEmpty()) {
        return;
    }
    QStringList numbers;
    QStringList texts;
    for (const SendBatch::Recipient &recipient : conversation.recipients) {
        numbers << recipient.number;
        texts << recipient.text;
    }
    m_gateway.setIs_Reserve(m_batch->immediate);
    if (!m_batch->immediate) {
        m_gateway.setReserve_date(conversation.gatewayMoment);
    }
    m_gateway.setReceiverDue([this, first](qsizetype receiver) { return lockFor(first + receiver); });
    m_gateway.setLineAnswered(
        [this, &conversation, first](qsizetype receiver, const QStringList &replies, qsizetype lines) {
            const bool last = replies.size() == lines;
            if (last) {
                finish(conversation, conversation.recipients.at(receiver), first + receiver, allZero(replies));
            }
            if (m_progress) {
                m_progress(first + receiver + (last ? 1 : 0), m_total);
            }
        });
    // A GatewayError is traced and ends this conversation only; run goes on to the next unless a
    // lock failed.
    try {
        m_gateway.new_start();
        m_gateway.setSender(QStringLiteral("corvella"));
        m_gateway.setMessage(texts);
        m_gateway.setSender_num(m_batch->callback);
        m_gateway.setReceiver_Data(numbers);
    } catch (const GatewayError &error) {
        Trace::error(QStringLiteral("전송 실패: ") + error.message());
    }
    m_gateway.setLineAnswered(nullptr);
    m_gateway.setReceiverDue(nullptr);
    // A recipient whose lines broke off has written nothing.
    m_lock.reset();
}

// m_holding starts at the first lock held and keeps running across recipients. After m_turnMs of
// holding in a row, the send pauses kGiveWayMs and starts counting again. emplace first destroys
// any lock left in m_lock.
bool SendRun::lockFor(qsizetype index)
{
    if (m_turnMs > 0 && m_holding.isValid() && m_holding.elapsed() >= m_turnMs) {
        RequestWait::pause(kGiveWayMs);
        m_holding.invalidate();
    }
    m_lock.emplace(m_store);
    if (m_lock->held()) {
        if (!m_holding.isValid()) {
            m_holding.start();
        }
        return true;
    }
    m_outcome.databaseInUse = m_lock->inUse();
    m_lock.reset();
    m_stopped = true;
    Trace::line(QStringLiteral("전송 중단: 수신자 %1/%2의 기록을 쓸 수 없어 보내지 않습니다")
                    .arg(QString::number(index + 1), QString::number(m_total)));
    return false;
}

// A non-zero answer releases the lock and the recipient is neither logged nor charged.
void SendRun::finish(const SendBatch::Conversation &conversation, const SendBatch::Recipient &recipient,
                     qsizetype index, bool answeredZero)
{
    if (!answeredZero) {
        m_lock.reset();
        // The number stays out of the trace: the recovery SMS goes to a member's own phone.
        Trace::line(QStringLiteral("전송: 수신자 %1/%2를 게이트웨이가 받지 않았습니다")
                        .arg(QString::number(index + 1), QString::number(m_total)));
        return;
    }
    // Without a lock nothing is logged.
    const bool logged = m_lock && log(conversation, recipient) && m_lock->commit();
    m_lock.reset();
    if (!logged) {
        // Without its row the junior device never sees a message: it has not gone out.
        if (!m_batch->throughGateway) {
            Trace::line(QStringLiteral("전송: 수신자 %1/%2의 기록을 남기지 못해 보내지 않았습니다")
                            .arg(QString::number(index + 1), QString::number(m_total)));
            return;
        }
        // Through the gateway the message has already gone out, so it is still accepted and
        // charged but listed as unlogged.
        m_outcome.unlogged << index;
    }
    m_outcome.accepted << index;
    m_chargedPieces += recipient.pieces;
    if (m_accepted) {
        m_accepted(index);
    }
}

// The header is worked out once per conversation; a failed header is cached as well, so every
// later recipient of that conversation fails at once.
bool SendRun::log(const SendBatch::Conversation &conversation, const SendBatch::Recipient &recipient)
{
    if (m_logConversation != &conversation) {
        m_logConversation = &conversation;
        m_logSend = All_DataBase::msgLogSend(m_batch->sendType, QStringLiteral("0"), conversation.logMoment,
                                             m_batch->sendFlag, m_batch->owner);
    }
    if (!m_logSend) {
        return false;
    }
    // Numbered as it is written: another program may be logging into the same file.
    return m_store.setMsg_mstNext(*m_logSend, recipient.group, recipient.number, m_batch->callback, recipient.name,
                                  m_batch->logPerPiece ? logPieces(recipient.logText) : QStringList{recipient.logText});
}

// The cache is cleared at each run's start.
QStringList SendRun::logPieces(const QString &text)
{
    auto cut = m_logPieces.constFind(text);
    if (cut == m_logPieces.constEnd()) {
        cut = m_logPieces.insert(text, MessageRules::divide_msg(text));
    }
    return *cut;
}

// The balance goes into the outcome once the update has been handed to a new Socket_Client_log.
void SendRun::reportBalance()
{
    if (!m_batch->charge || m_outcome.accepted.isEmpty()) {
        return;
    }
    const std::optional<qint64> balance = m_batch->charge->after(m_chargedPieces);
    if (!balance) {
        Trace::line(QStringLiteral("잔액을 알릴 수 없습니다: 잔액 또는 단가가 올바른 숫자가 아닙니다"));
        return;
    }
    Socket_Client_log().setUpdateCharge(QString::number(*balance), m_batch->charge->telGrp, m_batch->charge->telNo);
    m_outcome.balance = balance;
}

// Nothing is shown when every accepted message was logged.
void noticeUnlogged(QWidget *parent, qsizetype unlogged)
{
    if (unlogged > 0) {
        MessageBoxes::notice(parent,
                             QStringLiteral("전송된 메시지 %1건이 발송 내역에 기록되지 않았습니다.").arg(unlogged));
    }
}
