/*
 * Writes the send log (msg_mst) and feeds queued messages to the modem one at a time. msgLogSend
 * turns a send's reply and reservation into stored flags, and setMsg_mstNext writes one row per
 * message piece for a recipient under a new send number. setReserv moves reserved rows whose
 * moment has come into the queue. getSendData and getResend pick the highest-numbered waiting row,
 * mark the rows of that send number taken through markTaken, and return modem command text.
 * setMesg then records the outcome on the highest send number still marked taken.
 */
#include "all_database.h"
#include "reservationmoment.h"
#include "trace.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Owner stored when no user is logged in; update_userid later hands such rows to the user.
const QString kNoOwner = QStringLiteral("null");
// Nineteen characters long, the length getResvList reads back from resv_time.
const QString kStoredMoment = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The modem reads one command per line and the message ends at the next double
// quote, so a line break or quote inside the text would end the command early and
// let the rest of the message be read as further modem commands.
QString commandSafe(const QString &value)
{
    QString safe;
    safe.reserve(value.size());
    for (const QChar ch : value) {
        // Drops control characters below 0x20, DEL and the double quote. For example, a"b followed
        // by a line break becomes ab.
        if (ch.unicode() >= 0x20 && ch.unicode() != 0x7F && ch != QLatin1Char('"')) {
            safe += ch;
        }
    }
    return safe;
}

// One taken row, with tel_grp and tel_no joined into number.
struct QueuedRow
{
    QString userId;
    QString sendNo;
    QString number;
    QString senderNo;
    QString msg;
};

// A recipient's rows go in one statement, so they cost one write of the log; a
// very long text is cut into several, to stay far below the driver's bind limit.
constexpr qsizetype kRowsPerInsert = 32;

// Builds one INSERT with the given number of 17-placeholder groups, matching the 17 values
// insertMsgRows appends per piece.
QString msgInsert(qsizetype rows)
{
    QStringList groups(rows, QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    return QStringLiteral("INSERT INTO msg_mst (user_id, grp_name, tel_grp, tel_no, sender_no, regi_date, "
                          "sms_ent_date, cust_name, msg, send_type, send_flag, recv_flag, stat, resv_time, "
                          "regi_time, send_time, send_no) VALUES ") +
           groups.join(QStringLiteral(", "));
}

void refuseRow(const QString &details)
{
    Trace::line(QStringLiteral("기념일 전송시 db.setMsg_mst에서 에러 ") + details);
}

} // namespace

std::optional<All_DataBase::MsgLogSend> All_DataBase::msgLogSend(const QString &send_type, const QString &recv_f,
                                                                 const QString &resv_time, const QString &send_flag,
                                                                 const QString &owner)
{
    MsgLogSend send;
    send.sendType = send_type;
    // Unless send_flag is '1', the row starts with recv_flag '0' and stat '0', the stat
    // getSendData looks for.
    send.recvFlag = QStringLiteral("0");
    send.stat = QStringLiteral("0");
    if (send_flag == QLatin1String("1")) {
        // Only an optional minus sign and digits pass, and toLongLong must also succeed, so the
        // value fits in 64 bits.
        static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+")));
        bool ok = false;
        const qint64 reply = recv_f.toLongLong(&ok);
        if (!ok || !decimal.match(recv_f).hasMatch()) {
            refuseRow(QStringLiteral("응답이 정수가 아닙니다: \"%1\"").arg(recv_f));
            return std::nullopt;
        }
        // Reply 0 gives recv_flag '1' with stat '2', and a negative reply gives recv_flag '2' with
        // stat '1'. A positive reply is kept as recv_flag with an empty stat, which getSendList
        // does not show.
        if (reply == 0) {
            send.recvFlag = QStringLiteral("1");
            send.stat = QStringLiteral("2");
        } else if (reply < 0) {
            send.recvFlag = QStringLiteral("2");
            send.stat = QStringLiteral("1");
        } else {
            send.recvFlag = recv_f;
            send.stat = QLatin1String("");
        }
    }
    // A given owner wins even when empty. Only a null owner falls back to the logged-in user, and
    // then to kNoOwner.
    send.owner = !owner.isNull() ? owner : User::userid.isEmpty() ? kNoOwner : User::userid;
    // Send types '1' and '2' are reserved sends. They must carry a readable moment, which is
    // stored in kStoredMoment form; other types keep reserved null.
    if (send_type == QLatin1String("1") || send_type == QLatin1String("2")) {
        const std::optional<QDateTime> at = ReservationMoment::fromLogText(resv_time);
        if (!at) {
            refuseRow(QStringLiteral("예약 시간이 올바르지 않습니다: \"%1\"").arg(resv_time));
            return std::nullopt;
        }
        send.reserved = at->toString(kStoredMoment);
    }
    return send;
}

bool All_DataBase::setMsg_mstNext(const MsgLogSend &send, const QString &grp_name, const QString &tel_no_total,
                                  const QString &sender_no, const QString &cust_name, const QStringList &msgs)
{
    // The highest send number is read and the rows are written within one inTransaction call.
    // Every piece gets highest + 1, so an empty log starts at 1.
    const bool written = inTransaction([&] {
        const std::optional<qint64> highest = getMsgMst_Max();
        if (!highest) {
            Trace::line(QStringLiteral("전송번호를 읽을 수 없어 발송 기록을 남기지 않습니다"));
            return false;
        }
        return insertMsgRows(send, grp_name, tel_no_total, sender_no, cust_name, msgs, *highest + 1);
    });
    if (!written) {
        refuseRow(QStringLiteral("수신자의 기록을 쓰지 못했습니다"));
    }
    return written;
}

bool All_DataBase::insertMsgRows(const MsgLogSend &send, const QString &grp_name, const QString &tel_no_total,
                                 const QString &sender_no, const QString &cust_name, const QStringList &msgs,
                                 qint64 send_no)
{
    // The first three characters become tel_grp and the rest tel_no.
    if (tel_no_total.size() < 3) {
        refuseRow(QStringLiteral("전화번호가 3자리 미만입니다"));
        return false;
    }
    if (msgs.isEmpty()) {
        refuseRow(QStringLiteral("기록할 메시지가 없습니다"));
        return false;
    }
    // Each row carries the moment it is written, not the moment the send began.
    const QString moment = now();
    // entryDate drops the dashes and keeps 8 characters, so a moment starting with yyyy-MM-dd
    // gives yyyyMMdd.
    const QString entryDate = QString(moment).remove(QLatin1Char('-')).left(8);
    const QString sendTime = send.reserved.isNull() ? moment : send.reserved;
    // A null string QVariant binds SQL NULL, so unreserved rows have no resv_time and fall outside
    // the reservation queries.
    const QVariant reserved = send.reserved.isNull() ? QVariant(QMetaType::fromType<QString>()) : send.reserved;
    // Pieces go in statements of at most kRowsPerInsert rows, so 70 pieces give 32, 32 and 6. A
    // failed statement stops the loop and returns false; earlier statements are not undone here.
    for (qsizetype first = 0; first < msgs.size(); first += kRowsPerInsert) {
        const qsizetype count = std::min(kRowsPerInsert, msgs.size() - first);
        QVariantList values;
        values.reserve(count * 17);
        for (qsizetype i = first; i < first + count; ++i) {
            // The value order matches msgInsert's column list, and send_flag is stored as '1' on
            // each row.
            values << send.owner << grp_name << tel_no_total.left(3) << tel_no_total.mid(3) << sender_no << moment
                   << entryDate << cust_name << msgs.at(i) << send.sendType << QStringLiteral("1") << send.recvFlag
                   << send.stat << reserved << moment << sendTime << send_no;
        }
        QSqlQuery query;
        if (!run(query, msgInsert(count), values)) {
            refuseRow(query.lastError().text());
            return false;
        }
    }
    return true;
}

std::optional<qint64> All_DataBase::getMsgMst_Max()
{
    QSqlQuery query;
    // COALESCE makes an empty log read as 0.
    if (!run(query, QStringLiteral("SELECT COALESCE(MAX(send_no), 0) FROM msg_mst")) || !query.next()) {
        Trace::line(QStringLiteral("전송번호를 읽을 수 없습니다"));
        return std::nullopt;
    }
    bool ok = false;
    const qint64 highest = query.value(0).toLongLong(&ok);
    if (!ok) {
        Trace::line(QStringLiteral("전송번호를 읽을 수 없습니다: ") + query.value(0).toString());
        return std::nullopt;
    }
    return highest;
}

void All_DataBase::update_userid(const QString &id)
{
    QSqlQuery query;
    // Only rows written with kNoOwner are reassigned.
    if (!run(query, QStringLiteral("UPDATE msg_mst SET user_id = ? WHERE user_id = ?"), {id, kNoOwner})) {
        Trace::line(QStringLiteral("업데이트 중 에러발생: ") + query.lastError().text());
    }
}

std::optional<QStringList> All_DataBase::getImtc_lst_()
{
    QSqlQuery query;
    // Within a category the emoticons keep the order in which they were stored.
    if (!run(query, QStringLiteral("SELECT m.imtc_nm, l.imtc_subnm FROM imtc_mst m "
                                   "LEFT JOIN imtc_lst l ON m.imtc_nm = l.imtc_nm ORDER BY m.imtc_nm, l.rowid"))) {
        return std::nullopt;
    }
    QStringList items;
    QString category;
    // first lets the opening category be emitted even if its name equals the empty starting value
    // of category.
    bool first = true;
    // Rows (A, x), (A, y) and (B, no item) give "A", " x", " y", "B", " 없음".
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (first || name != category) {
            items << name;
            category = name;
            first = false;
        }
        items << (query.value(1).isNull() ? QStringLiteral(" 없음") : QStringLiteral(" ") + query.value(1).toString());
    }
    return items;
}

QString All_DataBase::getImtc_1st(const QString &imtc_nm)
{
    QSqlQuery query;
    QString text;
    // The last matching text wins; no match or a failed query gives an empty string.
    if (run(query, QStringLiteral("SELECT imtc_txt FROM imtc_lst WHERE imtc_subnm = ?"), {imtc_nm})) {
        while (query.next()) {
            text = query.value(0).toString();
        }
    }
    return text;
}

void All_DataBase::setReserv()
{
    QSqlQuery query;
    // Reserved rows ('1', '2') whose moment has come become immediate sends ('0') that getSendData
    // can pick. The moment is compared as text.
    run(query, QStringLiteral("UPDATE msg_mst SET send_type = '0' WHERE send_type IN ('1', '2') AND resv_time <= ?"),
        {now()});
}

QString All_DataBase::getSendData()
{
    QueuedRow row;
    {
        // The query lives only in this block, so it is gone before set_port_num runs its update.
        QSqlQuery query;
        // Waiting rows have stat '0', send_type '0', START_AP '-1' and TRANS_NUM 0, and the
        // highest send number is picked first.
        if (!run(query, QStringLiteral("SELECT user_id, send_no, tel_grp, tel_no, sender_no, msg FROM msg_mst "
                                       "WHERE stat = '0' AND send_type = '0' AND START_AP = '-1' AND TRANS_NUM = 0 "
                                       "ORDER BY send_no DESC LIMIT 1"))) {
            Trace::line(QStringLiteral("Exception"));
            return QString();
        }
        if (!query.next()) {
            return QString();
        }
        row = {query.value(0).toString(), query.value(1).toString(),
               query.value(2).toString() + query.value(3).toString(), query.value(4).toString(),
               query.value(5).toString()};
    }
    // Every row with this user and send number is marked taken before the command is returned, so
    // the next call picks another send.
    set_port_num(row.userId, row.sendNo);
    // The number, sender and text pass through commandSafe before they go into the command.
    return QStringLiteral("AT$SMSMO150=") + commandSafe(row.number) + QLatin1Char(',') + commandSafe(row.senderNo) +
           QStringLiteral(",4098,\"") + commandSafe(row.msg) + QLatin1Char('"');
}

QString All_DataBase::getResend()
{
    QueuedRow row;
    {
        QSqlQuery query;
        // Resends pick rows with stat '2' that have been taken at least twice.
        if (!run(query, QStringLiteral("SELECT user_id, send_no, tel_grp, tel_no, sender_no, msg FROM msg_mst "
                                       "WHERE stat = '2' AND TRANS_NUM >= 2 ORDER BY send_no DESC LIMIT 1")) ||
            !query.next()) {
            return QString();
        }
        row = {query.value(0).toString(), query.value(1).toString(),
               query.value(2).toString() + query.value(3).toString(), query.value(4).toString(),
               query.value(5).toString()};
    }
    set_port_num_resend(row.userId, row.sendNo);
    return QStringLiteral("AT$SMSMO=150,") + commandSafe(row.number) + QLatin1Char(',') + commandSafe(row.senderNo) +
           QStringLiteral(",4098") + commandSafe(row.msg);
}

void All_DataBase::markTaken(const QString &user_id, const QString &send_no, int transNum)
{
    bool ok = false;
    // send_no is bound as an integer; a non-numeric value leaves every row unchanged.
    const qint64 number = send_no.toLongLong(&ok);
    if (!ok) {
        return;
    }
    QSqlQuery query;
    // START_AP '1' and stat '3' take the rows out of getSendData's selection. transNum records 1
    // for a first send and 2 for a resend.
    run(query,
        QStringLiteral(
            "UPDATE msg_mst SET START_AP = '1', stat = '3', TRANS_NUM = ? WHERE user_id = ? AND send_no = ?"),
        {transNum, user_id, number});
}

void All_DataBase::set_port_num(const QString &user_id, const QString &send_no)
{
    markTaken(user_id, send_no, 1);
}

void All_DataBase::set_port_num_resend(const QString &user_id, const QString &send_no)
{
    markTaken(user_id, send_no, 2);
}

void All_DataBase::setMesg(const QString &stat)
{
    QSqlQuery query;
    // The outcome goes on every row sharing the highest send number still at stat '3', for any
    // user, and send_time is set to now.
    run(query,
        QStringLiteral("UPDATE msg_mst SET stat = ?, send_time = ? "
                       "WHERE send_no = (SELECT MAX(send_no) FROM msg_mst WHERE stat = '3')"),
        {stat, now()});
}
