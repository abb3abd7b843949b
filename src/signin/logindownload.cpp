#include "logindownload.h"

#include "all_database.h"
#include "socket_client_log.h"
#include "textrules.h"
#include "trace.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

constexpr qsizetype kFlagCount = 5;
constexpr qsizetype kRegiDateLength = 19;

// One synchronised table as the server sends it: the fields of a record, where its
// owner and registration time stand, and how a record is stored.
struct Table
{
    QString traceLabel;
    QString (Socket_Client_log::*download)(const QString &regi_date);
    qsizetype width;
    qsizetype ownerField;
    qsizetype regiField;
    // The fields of the table's unique key; none for a table without one, where only
    // the same row repeated is the same record.
    QList<qsizetype> uniqueKey;
    // A record that is too wide ends the sign-in, except for groups, which only
    // lose their own download.
    bool tooWideEndsSignIn;
    bool (All_DataBase::*wipe)(const QString &user_id);
    // False for a record that is not stored (code rows other than the anniversary kinds).
    bool (*wanted)(const QStringList &fields);
    // Writes into the records what the user's rows on this installation hold and the
    // server does not, read before they are wiped; false when that cannot be read.
    bool (*keepLocal)(All_DataBase &db, const QString &user_id, QList<QStringList> &records);
    int (*insert)(All_DataBase &db, const QStringList &fields);
};

bool everyRecord(const QStringList &)
{
    return true;
}

bool nothingLocal(All_DataBase &, const QString &, QList<QStringList> &)
{
    return true;
}

constexpr qsizetype kCustMailField = 5;

// A customer's e-mail address comes only from a contact file on this installation and
// never with the server's records, so it stays with the customer's number.
bool keepMail(All_DataBase &db, const QString &user_id, QList<QStringList> &records)
{
    const std::optional<QHash<QStringList, QString>> mails = db.getCust_mails(user_id);
    if (!mails) {
        return false;
    }
    for (QStringList &fields : records) {
        const auto mail = mails->constFind(fields.mid(1, 2));
        if (mail != mails->cend()) {
            fields << *mail;
        }
    }
    return true;
}

constexpr qsizetype kMemoConfirmField = 7;
const QString kBooked = QStringLiteral("t");

// An anniversary stays booked when the server says so in its eighth field, or when it
// was booked here (a booking the server has not taken in yet), so that a reminder
// booked and charged once is never due again.
bool keepBooked(All_DataBase &db, const QString &user_id, QList<QStringList> &records)
{
    const std::optional<QSet<QStringList>> booked = db.getMemo_booked(user_id);
    if (!booked) {
        return false;
    }
    for (QStringList &fields : records) {
        const bool isBooked = fields.value(kMemoConfirmField) == kBooked || booked->contains(fields.mid(1, 5));
        fields.resize(kMemoConfirmField);
        fields << (isBooked ? kBooked : QStringLiteral("f"));
    }
    return true;
}

const Table kTables[] = {
    {QStringLiteral("grp_mst인경우   "), &Socket_Client_log::getGrp_mst_down, 4, 1, 3, {1, 0}, false,
     &All_DataBase::del_all_grp_mst, everyRecord, nothingLocal,
     [](All_DataBase &db, const QStringList &f) { return db.setGrp_mst(f[0], f[2], f[1], f[3]); }},
    {QStringLiteral("cust_mst인경우"), &Socket_Client_log::getCust_mst_down, 5, 0, 4, {0, 1, 2}, true,
     &All_DataBase::del_all_cust_mst, everyRecord, keepMail,
     [](All_DataBase &db, const QStringList &f) {
         return f.size() > kCustMailField ? db.setCust_mail(f[1], f[2], f[3], f[kCustMailField], f[0], f[4])
                                          : db.setCust(f[1], f[2], f[3], f[0], f[4]);
     }},
    {QStringLiteral("cust_grp_lst인경우"), &Socket_Client_log::getCust_mst_lst_down, 6, 0, 5, {0, 3, 1, 2}, true,
     &All_DataBase::del_all_cust_grp_lst, everyRecord, nothingLocal,
     [](All_DataBase &db, const QStringList &f) { return db.insCust_grp_lst(f[1], f[2], f[4], f[3], f[0], f[5]); }},
    {QStringLiteral("memo_mst인경우"), &Socket_Client_log::getMemo_mst_down, 8, 0, 6, {}, true,
     &All_DataBase::del_all_memo_mst, everyRecord, keepBooked,
     [](All_DataBase &db, const QStringList &f) {
         return db.setMemo_insert(f[1], f[2], f[3], f[4], f[5], f[0], f[6], f[kMemoConfirmField] == kBooked);
     }},
    {QStringLiteral("code_mst 인경우"), &Socket_Client_log::getCode_mst_down, 5, 2, 4, {}, true,
     &All_DataBase::del_all_code_mst, [](const QStringList &f) { return f[0] == QLatin1String("100"); }, nothingLocal,
     [](All_DataBase &db, const QStringList &f) {
         return db.setCodeMst_Insert(QStringLiteral("100"), f[1], f[2], f[3], f[4]);
     }},
};

// Whether two records of the table are the same record: the same unique key or, for
// a table without one, the same row.
bool sameRecord(const Table &table, const QStringList &a, const QStringList &b)
{
    if (table.uniqueKey.isEmpty()) {
        return a == b;
    }
    return std::all_of(table.uniqueKey.cbegin(), table.uniqueKey.cend(),
                       [&](qsizetype field) { return a.value(field) == b.value(field); });
}

// A hash of what sameRecord compares, built without a copy of the record.
size_t recordHash(const Table &table, const QStringList &fields)
{
    if (table.uniqueKey.isEmpty()) {
        return qHash(fields);
    }
    size_t hash = 0;
    for (const qsizetype field : table.uniqueKey) {
        hash = qHash(fields.value(field), hash);
    }
    return hash;
}

// The records of a download reply that are to be stored, or why the reply cannot be used.
struct Parsed
{
    enum class Status { Usable, Malformed, EndsSignIn };
    Status status = Status::Usable;
    QString error;
    QList<QStringList> records;
};

Parsed parse(const Table &table, const QString &reply, const QString &user_id)
{
    Parsed parsed;
    QList<QStringList> records;
    // Every record is cut before any is looked at, so a record that is too wide
    // counts whatever stands before it.
    for (const QString &record : reply.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        records << record.split(QLatin1Char('='), Qt::SkipEmptyParts);
        if (records.last().size() > table.width) {
            parsed.status = table.tooWideEndsSignIn ? Parsed::Status::EndsSignIn : Parsed::Status::Malformed;
            parsed.error =
                QStringLiteral("a record of %1 fields, at most %2").arg(records.last().size()).arg(table.width);
            return parsed;
        }
    }
    // Where in parsed.records the first record of each hash stands.
    QHash<size_t, qsizetype> firstWithHash;
    qsizetype position = 0;
    for (QStringList &fields : records) {
        ++position;
        if (fields.size() <= table.regiField) {
            parsed.status = Parsed::Status::Malformed;
            parsed.error = QStringLiteral("a record without its registration field");
            return parsed;
        }
        QString &regiDate = fields[table.regiField];
        if (regiDate.size() < kRegiDateLength) {
            parsed.status = Parsed::Status::Malformed;
            parsed.error = QStringLiteral("a registration field of %1 characters").arg(regiDate.size());
            return parsed;
        }
        regiDate = trimControl(regiDate.left(kRegiDateLength));
        if (fields[table.ownerField] != user_id) {
            Trace::line(table.traceLabel + QStringLiteral("다른 사용자의 기록을 건너뜁니다: ") +
                        fields[table.ownerField]);
            continue;
        }
        if (!table.wanted(fields)) {
            continue;
        }
        // A record the server repeats is the same record, stored once, never a reason
        // to keep the whole table back. Two records with one hash and different keys
        // are all but unheard of; then every record stored so far is looked at.
        const size_t hash = recordHash(table, fields);
        const auto first = firstWithHash.constFind(hash);
        const auto isRepeat = [&](const QStringList &stored) { return sameRecord(table, stored, fields); };
        if (first != firstWithHash.cend() &&
            (isRepeat(parsed.records.at(*first)) ||
             std::any_of(parsed.records.cbegin(), parsed.records.cend(), isRepeat))) {
            Trace::line(table.traceLabel + QStringLiteral("%1번째 기록은 앞의 기록과 같아 건너뜁니다").arg(position));
            continue;
        }
        if (first == firstWithHash.cend()) {
            firstWithHash.insert(hash, parsed.records.size());
        }
        parsed.records << fields;
    }
    return parsed;
}

} // namespace

bool LoginDownload::run(const QString &tel_grp, const QString &tel_no, const QString &user_id)
{
    const QString summary = m_db.checkRegi_date(tel_grp, tel_no, user_id);
    QString flags;
    {
        Socket_Client_log client;
        flags = client.checkRegi_date(summary);
        client.setErase();
    }
    if (flags.size() < kFlagCount) {
        Trace::line(QStringLiteral("동기화 응답이 짧아 로그인을 끝냅니다: \"%1\"").arg(flags));
        return false;
    }
    for (qsizetype position = 0; position < kFlagCount; ++position) {
        if (flags.at(position) != QLatin1Char('d')) {
            continue;
        }
        const Table &table = kTables[position];
        QString reply;
        bool failed = false;
        {
            // The whole table is replaced, so every record is asked for.
            Socket_Client_log client;
            reply = (client.*table.download)(QStringLiteral("all"));
            failed = client.failed();
            client.setErase();
        }
        if (failed) {
            Trace::line(table.traceLabel + QStringLiteral("내려받지 못해 그대로 둡니다"));
            continue;
        }
        if (replace(position, reply, user_id) == Replacement::EndsSignIn) {
            return false;
        }
    }
    return true;
}

LoginDownload::Replacement LoginDownload::replace(qsizetype position, const QString &reply, const QString &user_id)
{
    const Table &table = kTables[position];
    Parsed parsed = parse(table, reply, user_id);
    if (parsed.status == Parsed::Status::EndsSignIn) {
        Trace::line(table.traceLabel + parsed.error);
        return Replacement::EndsSignIn;
    }
    if (parsed.status == Parsed::Status::Malformed) {
        Trace::line(table.traceLabel + parsed.error);
        return Replacement::Kept;
    }
    const bool replaced = m_db.inTransaction([&] {
        if (!table.keepLocal(m_db, user_id, parsed.records) || !(m_db.*table.wipe)(user_id)) {
            return false;
        }
        for (const QStringList &fields : parsed.records) {
            if (table.insert(m_db, fields) != 1) {
                return false;
            }
        }
        return true;
    });
    if (!replaced) {
        Trace::line(table.traceLabel + QStringLiteral("저장하지 못해 그대로 둡니다"));
        return Replacement::Kept;
    }
    return Replacement::Replaced;
}

std::optional<QList<QStringList>> LoginDownload::parseReply(int table, const QString &reply, const QString &user_id)
{
    static_assert(std::size(kTables) == kTableCount);
    Parsed parsed = parse(kTables[table], reply, user_id);
    if (parsed.status != Parsed::Status::Usable) {
        return std::nullopt;
    }
    return std::move(parsed.records);
}
