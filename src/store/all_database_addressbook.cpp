/*
 * Address-book operations of the store over groups (grp_mst), customers (cust_mst), memberships
 * (cust_grp_lst) and the deletion of a number's anniversaries (memo_mst). Inserts go through
 * insertNew, so a row that already exists gives 0 instead of a driver failure; updates and deletes
 * go through writeRow, which gives 1 whenever the statement ran, matched or not. Readers run on
 * the current connection through run and fall back to an empty list or a null string on an SQL
 * error. getCust_grp_tree flattens groups and their members into tree items, which
 * getCust_grp_lst_ reduces to their texts.
 */
#include "all_database.h"

#include <QSqlQuery>

namespace {

// The root node's text: getCust_grp_lst compares both clubname and parentNode with it to pick the
// selection.
const QString kRoot = QStringLiteral("전체");
const QString kNoMember = QStringLiteral(" 없음");

// Example: "011" and "1234567" give "011-1234567"; a null value reads as empty, so a missing
// prefix gives "-1234567".
QString joinPhone(const QVariant &tel_grp, const QVariant &tel_no)
{
    return tel_grp.toString() + QLatin1Char('-') + tel_no.toString();
}

} // namespace

int All_DataBase::setGrp_mst(const QString &grp_name, const QString &grp_desc, const QString &user_id,
                             const QString &regi_date)
{
    return insertNew(QStringLiteral("INSERT INTO grp_mst (grp_name, user_id, grp_desc, regi_date) VALUES (?, ?, ?, ?)"),
                     {grp_name, user_id, grp_desc, regi_date});
}

int All_DataBase::delGrp_mst(const QString &grp_name, const QString &user_id)
{
    return writeRow(QStringLiteral("DELETE FROM grp_mst WHERE grp_name = ? AND user_id = ?"), {grp_name, user_id});
}

QString All_DataBase::getGrp_count(const QString &grp_name)
{
    QSqlQuery query;
    // Scoped to the signed-in ID in User::userid; this method takes no user parameter.
    if (!run(query, QStringLiteral("SELECT COUNT(*) FROM grp_mst WHERE grp_name = ? AND user_id = ?"),
             {grp_name, User::userid}) ||
        !query.next()) {
        return QString();
    }
    // Any count above zero, duplicates included, answers "1".
    return query.value(0).toLongLong() > 0 ? QStringLiteral("1") : QStringLiteral("0");
}

QString All_DataBase::getGrpMst_Desc(const QString &grp_name, const QString &user_id)
{
    QSqlQuery query;
    if (!run(query, QStringLiteral("SELECT grp_desc FROM grp_mst WHERE grp_name = ? AND user_id = ?"),
             {grp_name, user_id})) {
        return QString();
    }
    // Stays a null string when no row matches, which is how a missing group reads as null; with
    // several rows the last one read wins.
    QString desc;
    while (query.next()) {
        desc = query.value(0).toString();
    }
    return desc;
}

int All_DataBase::setCust(const QString &tel_grp, const QString &tel_no, const QString &cust_name,
                          const QString &user_id, const QString &regi_date)
{
    return insertNew(QStringLiteral("INSERT INTO cust_mst (user_id, tel_grp, tel_no, cust_name, regi_date) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {user_id, tel_grp, tel_no, cust_name, regi_date});
}

int All_DataBase::setCust_mail(const QString &tel_grp, const QString &tel_no, const QString &cust_name,
                               const QString &mail_id, const QString &user_id, const QString &regi_date)
{
    return insertNew(QStringLiteral("INSERT INTO cust_mst (user_id, tel_grp, tel_no, cust_name, mail_id, regi_date) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {user_id, tel_grp, tel_no, cust_name, mail_id, regi_date});
}

// The SET writes tel_grp and tel_no back to the values the WHERE matches on, so the key never
// changes; values are bound in placeholder order, five for SET then three for WHERE.
int All_DataBase::uptCust_mail(const QString &tel_grp, const QString &tel_no, const QString &cust_name,
                               const QString &mail_id, const QString &user_id, const QString &regi_date)
{
    return writeRow(
        QStringLiteral("UPDATE cust_mst SET tel_grp = ?, tel_no = ?, cust_name = ?, mail_id = ?, regi_date = ? "
                       "WHERE user_id = ? AND tel_grp = ? AND tel_no = ?"),
        {tel_grp, tel_no, cust_name, mail_id, regi_date, user_id, tel_grp, tel_no});
}

QList<User> All_DataBase::getCust_mst(const QString &user_id)
{
    QList<User> customers;
    QSqlQuery query;
    if (!run(query,
             QStringLiteral("SELECT cust_name, tel_grp, tel_no FROM cust_mst WHERE user_id = ? ORDER BY cust_name"),
             {user_id})) {
        return customers;
    }
    while (query.next()) {
        // The first field is left empty here, where getCust_grp_lst passes the group name.
        customers << User(QString(), query.value(0).toString(), joinPhone(query.value(1), query.value(2)));
    }
    return customers;
}

QString All_DataBase::getCust_mst_name(const QString &cust_name, const QString &user_id)
{
    QSqlQuery query;
    if (!run(query, QStringLiteral("SELECT tel_grp, tel_no FROM cust_mst WHERE cust_name = ? AND user_id = ?"),
             {cust_name, user_id})) {
        // A non-empty marker, so an SQL error is told apart from the null that means no customer
        // of that name.
        return QStringLiteral("a");
    }
    QString number;
    while (query.next()) {
        // Joined without a hyphen, unlike joinPhone: "011" and "1234567" give "0111234567"; with
        // several customers of one name the last row read wins.
        number = query.value(0).toString() + query.value(1).toString();
    }
    return number;
}

int All_DataBase::delCust_mst(const QString &tel_grp, const QString &tel_no, const QString &user_id)
{
    return writeRow(QStringLiteral("DELETE FROM cust_mst WHERE tel_grp = ? AND tel_no = ? AND user_id = ?"),
                    {tel_grp, tel_no, user_id});
}

void All_DataBase::setCust_grp_lst(const QString &tel_grp, const QString &tel_no, const QString &cust_name,
                                   const QString &grp_name, const QString &user_id, const QString &regi_date)
{
    // The insert's 0 or 1 is dropped, so a failure here is never reported.
    insCust_grp_lst(tel_grp, tel_no, cust_name, grp_name, user_id, regi_date);
}

int All_DataBase::insCust_grp_lst(const QString &tel_grp, const QString &tel_no, const QString &cust_name,
                                  const QString &grp_name, const QString &user_id, const QString &regi_date)
{
    return insertNew(
        QStringLiteral("INSERT INTO cust_grp_lst (user_id, tel_grp, tel_no, grp_name, cust_name, regi_date) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {user_id, tel_grp, tel_no, grp_name, cust_name, regi_date});
}

int All_DataBase::uptCust_grp_lst(const QString &tel_grp, const QString &tel_no, const QString &cust_name,
                                  const QString &grp_name, const QString &user_id, const QString &regi_date)
{
    // Matches on the number alone, so every membership row of it, in any group, takes grp_name.
    return writeRow(QStringLiteral("UPDATE cust_grp_lst SET tel_grp = ?, tel_no = ?, cust_name = ?, grp_name = ?, "
                                   "regi_date = ? WHERE user_id = ? AND tel_grp = ? AND tel_no = ?"),
                    {tel_grp, tel_no, cust_name, grp_name, regi_date, user_id, tel_grp, tel_no});
}

int All_DataBase::del_grp_CustGrp_lst(const QString &grp_name, const QString &user_id)
{
    return writeRow(QStringLiteral("DELETE FROM cust_grp_lst WHERE grp_name = ? AND user_id = ?"), {grp_name, user_id});
}

int All_DataBase::del_name_CustGrp_lst(const QString &grp_name, const QString &cust_name, const QString &user_id)
{
    return writeRow(QStringLiteral("DELETE FROM cust_grp_lst WHERE grp_name = ? AND cust_name = ? AND user_id = ?"),
                    {grp_name, cust_name, user_id});
}

int All_DataBase::del_tel_CustGrp_lst(const QString &tel_grp, const QString &tel_no, const QString &user_id)
{
    return writeRow(QStringLiteral("DELETE FROM cust_grp_lst WHERE tel_grp = ? AND tel_no = ? AND user_id = ?"),
                    {tel_grp, tel_no, user_id});
}

int All_DataBase::setMemo_delete_name(const QString &tel_grp, const QString &tel_no, const QString &user_id)
{
    // Removes every anniversary of the number for that user, whatever its kind.
    return writeRow(QStringLiteral("DELETE FROM memo_mst WHERE tel_grp = ? AND tel_no = ? AND user_id = ?"),
                    {tel_grp, tel_no, user_id});
}

std::optional<QList<All_DataBase::TreeItem>> All_DataBase::getCust_grp_tree(const QString &user_id)
{
    QSqlQuery query;
    // The LEFT JOIN keeps a group without members as one row whose member columns are null;
    // memberships are joined only within the same user.
    if (!run(query,
             QStringLiteral("SELECT g.grp_name, c.cust_name, c.tel_grp, c.tel_no FROM grp_mst g "
                            "LEFT JOIN cust_grp_lst c ON c.grp_name = g.grp_name AND c.user_id = g.user_id "
                            "WHERE g.user_id = ? ORDER BY g.grp_name, c.cust_name"),
             {user_id})) {
        return std::nullopt;
    }
    QList<TreeItem> items;
    QString previousGroup;
    while (query.next()) {
        const QString group = query.value(0).toString();
        // A group's item is written once, when the group name changes; the isEmpty test also
        // covers the first row, whose group could equal the empty starting previousGroup.
        if (items.isEmpty() || group != previousGroup) {
            items << TreeItem{group, QString()};
        }
        previousGroup = group;
        // A null customer name from the join marks a group without members.
        if (query.value(1).isNull()) {
            items << TreeItem{kNoMember, QString()};
        } else {
            // The leading blank sets members apart from group names: group "A" with member "Kim"
            // gives the items "A" and " Kim", the latter with phone "011-1234567".
            items << TreeItem{QLatin1Char(' ') + query.value(1).toString(), joinPhone(query.value(2), query.value(3))};
        }
    }
    return items;
}

std::optional<QStringList> All_DataBase::getCust_grp_lst_(const QString &user_id)
{
    const std::optional<QList<TreeItem>> tree = getCust_grp_tree(user_id);
    if (!tree) {
        return std::nullopt;
    }
    QStringList texts;
    texts.reserve(tree->size());
    for (const TreeItem &item : *tree) {
        texts << item.text;
    }
    return texts;
}

QList<User> All_DataBase::getCust_grp_lst(const QString &clubname)
{
    return getCust_grp_lst(clubname, kRoot);
}

QList<User> All_DataBase::getCust_grp_lst(const QString &clubname, const QString &parentNode)
{
    const QString select =
        QStringLiteral("SELECT grp_name, cust_name, tel_grp, tel_no FROM cust_grp_lst WHERE user_id = ?");
    const QString order = QStringLiteral(" ORDER BY grp_name, cust_name");
    QString sql;
    // The signed-in ID comes first for every one of the three selections.
    QVariantList values{User::userid};
    // The root selects every membership of the user.
    if (clubname == kRoot) {
        sql = select + order;
    } else if (parentNode == kRoot) {
        sql = select + QStringLiteral(" AND (grp_name = ? OR cust_name = ?)") + order;
        values << clubname << clubname;
    } else {
        sql = select + QStringLiteral(" AND grp_name = ? AND cust_name = ?") + order;
        // A person under a group: parentNode is trimmed to drop the blanks a tree text may carry,
        // while clubname is bound as given.
        values << parentNode.trimmed() << clubname;
    }
    QList<User> members;
    QSqlQuery query;
    if (!run(query, sql, values)) {
        return members;
    }
    while (query.next()) {
        members << User(query.value(0).toString(), query.value(1).toString(),
                        joinPhone(query.value(2), query.value(3)));
    }
    return members;
}
