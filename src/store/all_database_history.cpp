/*
 * Reads and deletes a user's message history for three list views: reserved messages, sent
 * messages and address-group members. Each get method runs one joined query on the given
 * connection. On success it hands the executed query to a ListCursor, together with a row-shaping
 * function from the anonymous namespace and an error prefix, so rows become display cells as the
 * cursor walks them. On failure it traces the driver error and returns no cursor. The two delete
 * methods remove the rows a view shows, matched by phone number, owner and the view's key columns,
 * and report failure as false.
 */
#include "all_database.h"
#include "trace.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Code group whose code_valu values are matched against msg_mst.send_type; its name column is the
// kind label shown in the reserved and sent lists.
const QString kKindGroup = QStringLiteral("420");
// Code group matched against msg_mst.recv_flag in the sent list, giving the receive-state label.
const QString kStateGroup = QStringLiteral("410");
const QString kNone = QStringLiteral("없음");

// Shows an empty or null value as kNone, so the member list never has a blank group or mail cell.
QString orNone(const QVariant &value)
{
    const QString text = value.toString();
    return text.isEmpty() ? kNone : text;
}

// Cells follow the SELECT in getResvList: moment, kind name, customer, tel_grp and tel_no joined
// into one number, then the text. For example, tel_grp 010 and tel_no 12345678 give 01012345678.
QStringList resvRow(const QSqlQuery &query)
{
    return {query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
            query.value(3).toString() + query.value(4).toString(), query.value(5).toString()};
}

// Follows the SELECT in getSendList: group, customer, joined number, kind label, state label, text
// and regi_time, giving seven cells from eight columns.
QStringList sendRow(const QSqlQuery &query)
{
    return {query.value(0).toString(), query.value(1).toString(), query.value(2).toString() + query.value(3).toString(),
            query.value(4).toString(), query.value(5).toString(), query.value(6).toString(),
            query.value(7).toString()};
}

// Follows the SELECT in getMemberList: group (or kNone), customer, joined number, and mail id (or
// kNone).
QStringList memberRow(const QSqlQuery &query)
{
    return {orNone(query.value(0)), query.value(1).toString(), query.value(2).toString() + query.value(3).toString(),
            orNone(query.value(4))};
}

} // namespace

std::optional<ListCursor> All_DataBase::getResvList(const QSqlDatabase &con, const QString &user_id)
{
    const QString error = QStringLiteral("MyTableModel select에러: ");
    // resv_time is compared with now() as text, so rows without a reservation moment (NULL) fail
    // the test and are not listed.
    QSqlQuery query;
    // Reserved messages ("1") and reminders ("2") whose moment has not come yet. The
    // pieces of one message share regi_date, so rowid keeps them in their order.
    if (!runOn(con, query,
               QStringLiteral("SELECT substr(A.resv_time, 1, 19), B.name, A.cust_name, A.tel_grp, A.tel_no, A.msg "
                              "FROM msg_mst A, code_mst B "
                              "WHERE A.user_id = ? AND A.send_type >= ? AND A.resv_time >= ? "
                              "AND B.code_grp = ? AND B.code_valu = A.send_type "
                              "ORDER BY A.regi_date DESC, A.rowid"),
               {user_id, QStringLiteral("1"), now(), kKindGroup})) {
        Trace::line(error + query.lastError().text());
        return std::nullopt;
    }
    // No row is read here; the cursor owns the executed query along with resvRow and the error
    // prefix.
    return ListCursor(std::make_unique<QSqlQuery>(std::move(query)), &resvRow, error);
}

std::optional<ListCursor> All_DataBase::getSendList(const QSqlDatabase &con, const QString &user_id)
{
    const QString error = QStringLiteral("MytableModel2 select 에러: ");
    // The condition send_time < now keeps reserved rows whose moment is still ahead out of this
    // list. Both stat and send_time are compared as text.
    QSqlQuery query;
    // States "1", "2" and "3" sort after "0"; the queued "0" and the empty state do not.
    if (!runOn(con, query,
               QStringLiteral("SELECT a.grp_name, a.cust_name, a.tel_grp, a.tel_no, b.name, c.name, a.msg, a.regi_time "
                              "FROM msg_mst a, code_mst b, code_mst c "
                              "WHERE a.user_id = ? AND a.stat > ? AND a.send_time < ? "
                              "AND b.code_grp = ? AND b.code_valu = a.send_type "
                              "AND c.code_grp = ? AND c.code_valu = a.recv_flag "
                              "ORDER BY a.regi_time DESC, a.rowid"),
               {user_id, QStringLiteral("0"), now(), kKindGroup, kStateGroup})) {
        Trace::line(error + query.lastError().text());
        return std::nullopt;
    }
    return ListCursor(std::make_unique<QSqlQuery>(std::move(query)), &sendRow, error);
}

std::optional<ListCursor> All_DataBase::getMemberList(const QSqlDatabase &con, const QString &user_id)
{
    const QString error = QStringLiteral("AddrTableModel select 에러: ");
    QSqlQuery query;
    // Pairs each group entry with the same user's customer record for the same number. An entry
    // with no matching cust_mst row is not listed.
    if (!runOn(con, query,
               QStringLiteral("SELECT a.grp_name, a.cust_name, a.tel_grp, a.tel_no, b.mail_id "
                              "FROM cust_grp_lst a, cust_mst b "
                              "WHERE a.user_id = ? AND b.user_id = ? AND a.tel_grp = b.tel_grp AND a.tel_no = b.tel_no "
                              "ORDER BY a.grp_name, a.rowid"),
               {user_id, user_id})) {
        Trace::line(error + query.lastError().text());
        return std::nullopt;
    }
    return ListCursor(std::make_unique<QSqlQuery>(std::move(query)), &memberRow, error);
}

bool All_DataBase::delSendList(const QSqlDatabase &con, const QString &tel_grp, const QString &tel_no,
                               const QString &grp_name, const QString &regi_time, const QString &user_id)
{
    // Every row of that recipient written with that regi_time is removed. insertMsgRows gives all
    // pieces of one message the same regi_time, so they are deleted together.
    QSqlQuery query;
    // The list shows a missing group as an empty text, so both match the row.
    if (!runOn(con, query,
               QStringLiteral("DELETE FROM msg_mst WHERE tel_grp = ? AND tel_no = ? "
                              "AND COALESCE(grp_name, '') = COALESCE(?, '') AND regi_time = ? AND user_id = ?"),
               {tel_grp, tel_no, grp_name, regi_time, user_id})) {
        Trace::line(QStringLiteral("MyTableModel2 데이터삭제시 에러: ") + query.lastError().text());
        return false;
    }
    return true;
}

bool All_DataBase::delMemberList(const QSqlDatabase &con, const QString &grp_name, const QString &tel_grp,
                                 const QString &tel_no, const QString &user_id)
{
    // Only the group membership in cust_grp_lst is removed; the customer's cust_mst record stays.
    QSqlQuery query;
    if (!runOn(con, query,
               QStringLiteral("DELETE FROM cust_grp_lst WHERE tel_grp = ? AND tel_no = ? AND grp_name = ? "
                              "AND user_id = ?"),
               {tel_grp, tel_no, grp_name, user_id})) {
        Trace::line(QStringLiteral("AddrTableModel Delete 에러: ") + query.lastError().text());
        return false;
    }
    return true;
}
