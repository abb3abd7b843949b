/*
 * Holds the anniversary reminders still waiting to be booked, one checkable row each, read from
 * the store as comma-joined records. confirm_Resv checks the sending method, the balance, the own
 * number and every send moment before anything goes out. It then passes one reserved message per
 * ticked row, addressed to the subscriber's own phone, to a SendRun. Each row the gateway accepts
 * is marked on the log server, confirmed in the store only on a "y" reply, and removed from the
 * model. The Booking result tells the caller which case ended the run.
 */
#include "newsmodel.h"

#include "all_database.h"
#include "reservationmoment.h"
#include "sendrun.h"
#include "socket_client.h"
#include "socket_client_log.h"
#include "trace.h"
#include "user.h"

namespace {

// Tick is the view column of the check box. The others name the data columns in header order.
enum Column { Tick, Date, Kind, Name, Phone };

// Values of the store's sending-method row (group "200"). Any other value stops the booking.
const QString kGatewayMethod = QStringLiteral("1");
const QString kDeviceMethod = QStringLiteral("2");
// Code group whose per-user count tells whether a send timing was ever stored.
const QString kTimingGroup = QStringLiteral("300");

} // namespace

NewsModel::NewsModel(All_DataBase &db, QObject *parent)
    : CheckableTableModel(
          {QStringLiteral("기념일"), QStringLiteral("기념일종류"), QStringLiteral("이름"), QStringLiteral("전화번호")},
          true, parent),
      m_db(db)
{
    load();
}

void NewsModel::load()
{
    QList<QStringList> cells;
    for (const QString &item : m_db.select_MemoResv()) {
        // SkipEmptyParts also drops empty fields, so "a,,b,c" gives three pieces and is left out
        // as well.
        const QStringList pieces = item.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // A comma inside a kind or a name would shift the cells, so such a row is left out.
        if (pieces.size() != 4) {
            Trace::line(QStringLiteral("기념일 목록에서 제외: ") + item);
            continue;
        }
        cells << pieces;
    }
    setRows(cells);
}

QString NewsModel::reminderText(const QString &date, const QString &kind, const QString &name)
{
    return QStringLiteral("Corvella알림서비스입니다.") + date + QStringLiteral("은 ") + name + QStringLiteral("의 ") +
           kind + QStringLiteral("입니다.");
}

std::optional<QDateTime> NewsModel::sendMoment(const QString &date)
{
    // A send-date text with four dashes gives the five parts the moment is built from. Any other
    // count gives no moment.
    const QStringList parts = m_db.get_sendDate(date).split(QLatin1Char('-'));
    if (parts.size() != 5) {
        return std::nullopt;
    }
    return ReservationMoment::fromParts(parts.at(0), parts.at(1), parts.at(2), parts.at(3), parts.at(4));
}

NewsModel::Booking NewsModel::confirm_Resv()
{
    const std::array<QString, 3> own = m_db.get_PhoneNum();
    // own[0] and own[1] joined form both the sender and the receiver of every reminder. own[2] is
    // passed with each recipient.
    const QString ownNumber = own[0] + own[1];
    // Asked at every press, whatever follows.
    const QString balance = Socket_Client_log().getCharge(own[0], own[1]);

    QList<Reminder> ticked;
    for (int i = 0; i < rows().size(); ++i) {
        const Row &row = rows().at(i);
        if (row.ticked) {
            ticked << Reminder{i, cellText(row, Date), cellText(row, Kind), cellText(row, Name), cellText(row, Phone),
                               {}};
        }
    }
    const QString method = m_db.getCodeGrp_etc(QStringLiteral("200"));
    // Without a sending-method row the booking ends silently, ticked or not.
    if (method.isNull()) {
        Trace::line(QStringLiteral("기념일 예약 중단: 전송 방식이 없습니다"));
        return {};
    }
    if (ticked.isEmpty()) {
        return {Result::NothingTicked, 0};
    }
    if (method != kGatewayMethod && method != kDeviceMethod) {
        Trace::line(QStringLiteral("기념일 예약 중단: 알 수 없는 전송 방식입니다: ") + method);
        return {};
    }
    const bool throughGateway = method == kGatewayMethod;
    SendBatch batch;
    if (throughGateway) {
        // after(n) gives the balance left after n reminders at the user's price. No value means a
        // part was not a number, and a negative result stops the booking before anything is sent.
        batch.charge = SendBatch::Charge{balance, User::user_price, own[0], own[1]};
        // One price per reminder, whatever the length of its text.
        const std::optional<qint64> newBalance = batch.charge->after(ticked.size());
        if (!newBalance) {
            Trace::line(QStringLiteral("기념일 예약 중단: 잔액 또는 단가가 올바른 숫자가 아닙니다"));
            return {};
        }
        if (*newBalance < 0) {
            return {Result::LowBalance, 0};
        }
    }
    // Everything that could stop a reminder is checked before the first one goes out.
    // The gateway's number table applies only where the reminders go through it; a
    // refusal books nothing and says so, as a refused reminder does.
    if (throughGateway && (!Socket_Client::isValidReceiver(ownNumber) || !Socket_Client::isValidCallback(ownNumber))) {
        Trace::line(QStringLiteral("기념일 예약 중단: 게이트웨이가 받지 않는 본인 전화번호입니다"));
        return {Result::Incomplete, 0};
    }
    // The first reminder without a moment stops the whole booking, so nothing is sent for any row.
    for (Reminder &reminder : ticked) {
        const std::optional<QDateTime> moment = sendMoment(reminder.date);
        if (!moment) {
            Trace::line(QStringLiteral("기념일 예약 중단: 발송 시각이 없습니다: ") + reminder.date);
            // The settings card shows a time before one is stored: say that it must be chosen.
            const bool noTiming = m_db.get_Code_Count(kTimingGroup, User::userid) == QLatin1String("0");
            return {noTiming ? Result::NoTiming : Result::Silent, 0};
        }
        reminder.moment = *moment;
    }
    if (!throughGateway) {
        Trace::line(QStringLiteral("kestro 주니어 전송"));
    }

    // Every conversation is reserved rather than immediate, and its send flag is the method
    // itself.
    batch.callback = ownNumber;
    batch.immediate = false;
    batch.throughGateway = throughGateway;
    batch.sendType = QStringLiteral("2");
    batch.sendFlag = method;
    batch.logPerPiece = false;
    for (const Reminder &reminder : ticked) {
        const QString text = reminderText(reminder.date, reminder.kind, reminder.name);
        const SendBatch::Recipient toSelf{ownNumber, text, text, QStringLiteral("없음"), own[2], 1};
        // Each reminder goes out on a connection of its own, reserved for its own moment.
        batch.conversations.append({{toSelf},
                                    ReservationMoment::gatewayDigits(reminder.moment),
                                    reminder.moment.toString(QStringLiteral("yy/MM/dd HH:mm"))});
    }
    QList<int> booked;
    bool confirmed = false;
    Socket_Client gateway;
    SendRun run(gateway, m_db);
    // The index is a conversation's position. Conversations were appended in ticked order, so it
    // indexes ticked directly. A row counts as booked when the gateway accepts it, whatever the
    // log server replies.
    run.setAccepted([&](qsizetype index) {
        const Reminder &reminder = ticked.at(index);
        booked << reminder.row;
        // Here the local part starts at index 3 of the stored phone.
        const QString reply = Socket_Client_log().upt_memo_mst(User::userid, reminder.phone.left(3),
                                                               reminder.phone.mid(3), reminder.date, User::login_time);
        if (reply == QLatin1String("y")) {
            m_db.update_Confirm(reminder.date, reminder.phone, User::login_time);
            confirmed = true;
        }
    });
    const SendRun::Outcome outcome = run.run(batch);
    const qsizetype unlogged = outcome.unlogged.size();
    // Accepted rows leave the model even when the store was not confirmed.
    keepRowsExcept(booked);
    // Fewer accepted than ticked reports Incomplete, with the count and the unlogged pieces.
    if (booked.size() < ticked.size()) {
        return {Result::Incomplete, booked.size(), unlogged, outcome.databaseInUse};
    }
    return {confirmed ? Result::Confirmed : Result::Silent, booked.size(), unlogged};
}

// Rebuilds the rows without the booked ones and re-applies each kept row's tick at its new index.
// For example, with rows 0 and 2 ticked and row 1 booked, the new rows 0 and 1 are both ticked.
void NewsModel::keepRowsExcept(const QList<int> &booked)
{
    if (booked.isEmpty()) {
        return;
    }
    QList<QStringList> cells;
    QList<bool> ticks;
    for (int i = 0; i < rows().size(); ++i) {
        if (!booked.contains(i)) {
            cells << rows().at(i).cells;
            ticks << rows().at(i).ticked;
        }
    }
    setRows(cells);
    for (int i = 0; i < ticks.size(); ++i) {
        if (ticks.at(i)) {
            setData(index(i, Tick), Qt::Checked, Qt::CheckStateRole);
        }
    }
}
