/*
 * Keeps anniversaries (memo_mst) and the user's code table (code_mst), and works out when
 * anniversary reminders are due. An anniversary is stored with confirm 'f' unless it is booked.
 * select_MemoResv lists the unconfirmed ones falling within the coming month, get_sendDate turns
 * one into a send moment using the reminder timing code, and update_Confirm marks it 't'. The code
 * methods add, rename, count and look up kinds. setCodeMst_InsertNext picks the next free kind
 * value and inserts it under one write lock. Lookups return an empty result when their query
 * fails.
 */
#include "all_database.h"
#include "seams.h"
#include "trace.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Code group of anniversary kinds; memo_mst.code_valu values are looked up in it.
const QString kKindGroup = QStringLiteral("100");
// Code group whose name holds the reminder timing text that parseTiming reads.
const QString kTimingGroup = QStringLiteral("300");

// An anniversary's date in the given year, from the month and day of the stored text
// alone: the register keeps what was typed, so the year may have five digits and the
// day may not exist in the target year. A day beyond the month's end carries into the
// next month (30 April + 1 is 1 May; 29 February is 1 March in a common year).
std::optional<QDate> dateInYear(const QString &memo_date, int year)
{
    // Only the month and day fields are read. The year field need only be non-empty, so a
    // five-digit year still works.
    const QStringList parts = memo_date.split(QLatin1Char('-'));
    if (parts.size() != 3 || parts.at(0).isEmpty()) {
        return std::nullopt;
    }
    bool monthOk = false;
    bool dayOk = false;
    const int month = parts.at(1).toInt(&monthOk);
    const int day = parts.at(2).toInt(&dayOk);
    // The day is capped at 31, so the carry never goes past the month after.
    if (!monthOk || !dayOk || month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    return QDate(year, month, 1).addDays(day - 1);
}

// Whether the anniversary falls between today and the same day next month, both
// included; from December on, a January anniversary counts with next year's date.
bool isDue(const QString &memo_date, const QDate &today)
{
    const std::optional<QDate> thisYear = dateInYear(memo_date, today.year());
    if (!thisYear) {
        return false;
    }
    // addMonths clamps to the month's last day, so from 31 January the window ends on the last day
    // of February.
    const QDate end = today.addMonths(1);
    const auto within = [&](const QDate &date) { return date >= today && date <= end; };
    if (within(*thisYear)) {
        return true;
    }
    // Example: today is mid-December and the anniversary is on January 5. This year's January 5
    // has passed, but next year's lies within the window.
    return today.month() == 12 && thisYear->month() == 1 && within(thisYear->addYears(1));
}

// The reminder timing: days before (1 digit), hour and minute (2 digits each).
struct Timing
{
    // Days to subtract from the anniversary, from 0 to 9.
    int days = 0;
    QString hour;
    QString minute;
};

std::optional<Timing> parseTiming(const QString &name)
{
    // Only exactly five digits are accepted. For example, '10930' gives 1 day before, hour '09'
    // and minute '30'; anything else is refused.
    if (name.size() != 5 || !std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.isDigit(); })) {
        return std::nullopt;
    }
    return Timing{name.left(1).toInt(), name.mid(1, 2), name.right(2)};
}

} // namespace

// Anniversaries.

int All_DataBase::setMemo_insert(const QString &tel_grp, const QString &tel_no, const QString &memo_date,
                                 const QString &code_grp, const QString &code_valu, const QString &user_id,
                                 const QString &regi_date, bool booked)
{
    // booked is stored as confirm 't', otherwise 'f'. Only 'f' rows are offered by
    // select_MemoResv. The result is writeRow's count.
    return writeRow(QStringLiteral("INSERT INTO memo_mst (tel_grp, tel_no, memo_date, code_grp, code_valu, user_id, "
                                   "regi_date, confirm) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {tel_grp, tel_no, memo_date, code_grp, code_valu, user_id, regi_date,
                     booked ? QStringLiteral("t") : QStringLiteral("f")});
}

int All_DataBase::setMemo_delete(const QString &tel_grp, const QString &tel_no, const QString &code_grp,
                                 const QString &code_valu, const QString &user_id)
{
    // Removes the anniversaries of that kind for the number and user.
    return writeRow(QStringLiteral("DELETE FROM memo_mst WHERE tel_grp = ? AND tel_no = ? AND code_grp = ? "
                                   "AND code_valu = ? AND user_id = ?"),
                    {tel_grp, tel_no, code_grp, code_valu, user_id});
}

QList<Memorial> All_DataBase::getMemo_mst_name(const QString &tel_grp, const QString &tel_no)
{
    QList<Memorial> memorials;
    QSqlQuery query;
    // The kind name comes from the user's own kind codes. An anniversary whose code has no
    // matching name row is left out by the inner join.
    if (!run(query,
             QStringLiteral("SELECT c.name, m.memo_date FROM memo_mst m JOIN code_mst c ON c.user_id = m.user_id "
                            "AND c.code_grp = ? AND c.code_valu = m.code_valu "
                            "WHERE m.user_id = ? AND m.tel_grp = ? AND m.tel_no = ?"),
             {kKindGroup, User::userid, tel_grp, tel_no})) {
        return memorials;
    }
    while (query.next()) {
        memorials << Memorial(query.value(0).toString(), query.value(1).toString());
    }
    return memorials;
}

void All_DataBase::update_Confirm(const QString &memo_date, const QString &number, const QString &regi_date)
{
    const QString failure = QStringLiteral("업데이트 중 에러발생: ");
    // number is the full phone number. Its first three characters are matched as tel_grp and the
    // rest as tel_no, the same split insertMsgRows uses.
    if (number.size() < 3) {
        Trace::line(failure + QStringLiteral("전화번호가 3자리 미만입니다"));
        return;
    }
    // Matches on date, number and user only, so every anniversary on that date for the number is
    // confirmed, whatever its kind.
    QSqlQuery query;
    if (!run(query,
             QStringLiteral("UPDATE memo_mst SET confirm = ?, regi_date = ? "
                            "WHERE user_id = ? AND memo_date = ? AND tel_grp = ? AND tel_no = ?"),
             {QStringLiteral("t"), regi_date, User::userid, memo_date, number.left(3), number.mid(3)})) {
        Trace::line(failure + query.lastError().text());
        return;
    }
    Trace::line(QStringLiteral("update 성공"));
}

QStringList All_DataBase::select_MemoResv()
{
    QStringList due;
    QSqlQuery query;
    // Joins the customer for the name and the kind for its label, reading only unconfirmed
    // anniversaries. The due test runs in code because the stored date text need not be a valid
    // date.
    if (!run(query,
             QStringLiteral("SELECT m.memo_date, c.name, u.cust_name, m.tel_grp, m.tel_no FROM memo_mst m "
                            "JOIN cust_mst u ON u.user_id = m.user_id AND u.tel_grp = m.tel_grp "
                            "AND u.tel_no = m.tel_no "
                            "JOIN code_mst c ON c.user_id = m.user_id AND c.code_grp = m.code_grp "
                            "AND c.code_valu = m.code_valu "
                            "WHERE m.user_id = ? AND m.confirm = ?"),
             {User::userid, QStringLiteral("f")})) {
        return due;
    }
    const QDate today = Clock::instance().now().date();
    while (query.next()) {
        const QString memo_date = query.value(0).toString();
        if (!isDue(memo_date, today)) {
            continue;
        }
        // Each item is 'date,kind,customer,number'. Identical items are kept only once.
        const QString item = QStringList{memo_date, query.value(1).toString(), query.value(2).toString(),
                                         query.value(3).toString() + query.value(4).toString()}
                                 .join(QLatin1Char(','));
        if (!due.contains(item)) {
            due << item;
        }
    }
    return due;
}

QString All_DataBase::get_sendDate(const QString &memo)
{
    QSqlQuery query;
    // Every timing-group name of the user is joined to each anniversary row with that date, and
    // the last row read wins.
    if (!run(query,
             QStringLiteral("SELECT c.name FROM memo_mst m JOIN code_mst c ON c.user_id = m.user_id "
                            "AND c.code_grp = ? WHERE m.user_id = ? AND m.memo_date = ?"),
             {kTimingGroup, User::userid, memo})) {
        return QLatin1String("");
    }
    QString timingText;
    while (query.next()) {
        timingText = query.value(0).toString();
    }
    // When no row is found, timingText stays null and the result is empty.
    if (timingText.isNull()) {
        return QLatin1String("");
    }
    const std::optional<Timing> timing = parseTiming(timingText);
    const QDate today = Clock::instance().now().date();
    std::optional<QDate> day = dateInYear(memo, today.year());
    if (!timing || !day) {
        Trace::error(QStringLiteral("발송 시각을 계산할 수 없습니다: \"%1\", \"%2\"").arg(memo, timingText));
        return QLatin1String("");
    }
    // A January anniversary seen in December is reminded of in the coming January.
    if (memo.section(QLatin1Char('-'), 1, 1) == QLatin1String("01") && getMonth() == QLatin1String("12")) {
        day = day->addYears(1);
    }
    // The result has the form 'yyyy-MM-dd-HH-mm'. For example, a memo dated the 10th of May with
    // timing '10930' gives that year's 9th of May followed by '-09-30'.
    return day->addDays(-timing->days).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('-') + timing->hour +
           QLatin1Char('-') + timing->minute;
}

QString All_DataBase::getMonth()
{
    QSqlQuery query;
    // Gives an empty text when memo_mst has no rows; otherwise it gives today's month without a
    // leading zero, such as '12' or '1'.
    if (!run(query, QStringLiteral("SELECT 1 FROM memo_mst LIMIT 1")) || !query.next()) {
        return QLatin1String("");
    }
    return QString::number(Clock::instance().now().date().month());
}

// Anniversary kinds and codes.

int All_DataBase::setCodeMst_Insert(const QString &code_grp, const QString &code_valu, const QString &user_id,
                                    const QString &name, const QString &regi_date)
{
    return writeRow(QStringLiteral("INSERT INTO code_mst (code_grp, code_valu, user_id, name, regi_date) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {code_grp, code_valu, user_id, name, regi_date});
}

int All_DataBase::setCodeMst_del(const QString &name, const QString &user_id)
{
    // Kinds are deleted by name, so every kind of that name for the user goes. Anniversaries using
    // it stay in memo_mst.
    return writeRow(QStringLiteral("DELETE FROM code_mst WHERE code_grp = ? AND name = ? AND user_id = ?"),
                    {kKindGroup, name, user_id});
}

QString All_DataBase::getCodeMst_Max(const QString &code_grp)
{
    QSqlQuery query;
    // code_valu is text, so it is cast to compare numerically ('10' above '9'). With no rows, MAX
    // is null and a null string is returned.
    if (!run(query,
             QStringLiteral("SELECT MAX(CAST(code_valu AS INTEGER)) FROM code_mst WHERE user_id = ? AND code_grp = ?"),
             {User::userid, code_grp}) ||
        !query.next() || query.value(0).isNull()) {
        return QString();
    }
    return QString::number(query.value(0).toLongLong());
}

QString All_DataBase::getCodeMst_Next()
{
    QSqlQuery query;
    // Values still used by anniversaries count too, so a deleted kind's value is not handed out
    // while memo rows use it. With no values anywhere, the null MAX reads as 0, giving '1'; a null
    // result therefore means the query failed.
    if (!run(query,
             QStringLiteral("SELECT MAX(v) FROM ("
                            "SELECT CAST(code_valu AS INTEGER) AS v FROM code_mst WHERE user_id = ? AND code_grp = ? "
                            "UNION ALL "
                            "SELECT CAST(code_valu AS INTEGER) FROM memo_mst WHERE user_id = ? AND code_grp = ?)"),
             {User::userid, kKindGroup, User::userid, kKindGroup}) ||
        !query.next()) {
        return QString();
    }
    return QString::number(query.value(0).toLongLong() + 1);
}

All_DataBase::KindAdded All_DataBase::setCodeMst_InsertNext(const QString &name, const QString &regi_date,
                                                            const std::function<bool(const QString &)> &approve)
{
    // The next value is read and inserted while this lock is held. The insert is committed only if
    // it changed exactly one row.
    WriteLock lock(*this);
    if (!lock.held()) {
        // inUse separates a lock held elsewhere from a failure to take it.
        return lock.inUse() ? KindAdded::InUse : KindAdded::Failed;
    }
    const QString value = getCodeMst_Next();
    if (value.isNull()) {
        Trace::error(QStringLiteral("기념일 종류를 추가할 수 없습니다: 다음 값을 읽지 못했습니다"));
        return KindAdded::Failed;
    }
    // approve sees the value before anything is written; refusing returns Stopped without
    // inserting or committing.
    if (!approve(value)) {
        return KindAdded::Stopped;
    }
    return setCodeMst_Insert(kKindGroup, value, User::userid, name, regi_date) == 1 && lock.commit()
               ? KindAdded::Added
               : KindAdded::Failed;
}

QStringList All_DataBase::get_Code_mst(const QString &user_id)
{
    QStringList names;
    QSqlQuery query;
    // Returns names only, sorted; get_Code_mst2 returns the same kind of rows for User::userid,
    // paired with their values.
    if (!run(query, QStringLiteral("SELECT name FROM code_mst WHERE user_id = ? AND code_grp = ? ORDER BY name"),
             {user_id, kKindGroup})) {
        return names;
    }
    while (query.next()) {
        names << query.value(0).toString();
    }
    return names;
}

QList<Code> All_DataBase::get_Code_mst2()
{
    QList<Code> codes;
    QSqlQuery query;
    if (!run(query,
             QStringLiteral("SELECT code_valu, name FROM code_mst WHERE user_id = ? AND code_grp = ? ORDER BY name"),
             {User::userid, kKindGroup})) {
        return codes;
    }
    while (query.next()) {
        codes << Code(query.value(0).toString(), query.value(1).toString());
    }
    return codes;
}

QString All_DataBase::getCodeGrp_etc3(const QString &code_grp, const QString &name)
{
    QSqlQuery query;
    if (!run(query, QStringLiteral("SELECT code_valu FROM code_mst WHERE user_id = ? AND code_grp = ? AND name = ?"),
             {User::userid, code_grp, name})) {
        return QString();
    }
    QString value;
    // With several rows of that name, the last one read is returned. No match returns the same
    // null string as a failed query.
    while (query.next()) {
        value = query.value(0).toString();
    }
    return value;
}

QString All_DataBase::getCodeGrp_etc(const QString &code_grp)
{
    QSqlQuery query;
    // Not limited to one user: the last value read from any user's rows in the group is returned.
    if (!run(query, QStringLiteral("SELECT code_valu FROM code_mst WHERE code_grp = ?"), {code_grp})) {
        return QString();
    }
    QString value;
    while (query.next()) {
        value = query.value(0).toString();
    }
    return value;
}

QString All_DataBase::get_Code_Count(const QString &code_grp)
{
    QSqlQuery query;
    // Counts across all users; the other overload counts one user's rows.
    if (!run(query, QStringLiteral("SELECT COUNT(*) FROM code_mst WHERE code_grp = ?"), {code_grp}) || !query.next()) {
        return QString();
    }
    return QString::number(query.value(0).toLongLong());
}

QString All_DataBase::get_Code_Count(const QString &code_grp, const QString &user_id)
{
    QSqlQuery query;
    if (!run(query, QStringLiteral("SELECT COUNT(*) FROM code_mst WHERE code_grp = ? AND user_id = ?"),
             {code_grp, user_id}) ||
        !query.next()) {
        return QString();
    }
    return QString::number(query.value(0).toLongLong());
}

int All_DataBase::setCodeMst_upt(const QString &code_grp, const QString &code_valu, const QString &name,
                                 const QString &regi_date, const QString &user_id)
{
    // Matches by group and user only, so every row of that group for the user takes the new name
    // and value.
    return writeRow(QStringLiteral("UPDATE code_mst SET name = ?, code_valu = ?, regi_date = ? "
                                   "WHERE code_grp = ? AND user_id = ?"),
                    {name, code_valu, regi_date, code_grp, user_id});
}

int All_DataBase::setCodeMst_upt2(const QString &code_grp, const QString &code_valu, const QString &name,
                                  const QString &regi_date, const QString &user_id)
{
    // Matches by group alone, so every row of the group, for any user, is rewritten and given
    // user_id.
    return writeRow(QStringLiteral("UPDATE code_mst SET user_id = ?, name = ?, code_valu = ?, regi_date = ? "
                                   "WHERE code_grp = ?"),
                    {user_id, name, code_valu, regi_date, code_grp});
}

QString All_DataBase::getReserv_date(const QString &user_id)
{
    QSqlQuery query;
    // Only the first timing row is read, while get_sendDate keeps the last one it reads from the
    // same group.
    if (!run(query, QStringLiteral("SELECT name FROM code_mst WHERE code_grp = ? AND user_id = ?"),
             {kTimingGroup, user_id}) ||
        !query.next()) {
        return QString();
    }
    return query.value(0).toString();
}
