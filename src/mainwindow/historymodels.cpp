/*
 * List models that read the current user's rows over a connection of their own, through a reader
 * function each subclass chooses. Rows come from a cursor in blocks of 256. canFetchMore and
 * fetchMore read further blocks as the view scrolls, and fetchAll reads the rest for an export.
 * The three subclasses fix the titles, tickability and reader. The sent and member lists delete
 * their ticked rows, then read the list again.
 */
#include "historymodels.h"

#include "all_database.h"
#include "socket_client_log.h"
#include "user.h"

#include <QSqlDatabase>

namespace {

// Rows read at a time, about what a lazy query model reads; a view's page is far less.
constexpr int kBlock = 256;

// A list row's number is the three-digit prefix followed by the rest.
QString prefixOf(const QString &phone)
{
    // For "01012345678" the prefix is "010" and the number "12345678".
    return phone.left(3);
}

QString numberOf(const QString &phone)
{
    return phone.mid(3);
}

} // namespace

HistoryListModel::HistoryListModel(const QStringList &titles, bool tickable, All_DataBase &db, Reader reader,
                                   QObject *parent)
    : CheckableTableModel(titles, tickable, parent), m_con(db.CreateConnection().connectionName()), m_reader(reader)
{
}

QSqlDatabase HistoryListModel::connection() const
{
    return QSqlDatabase::database(m_con, false);
}

void HistoryListModel::read()
{
    const QSqlDatabase con = connection();
    if (!con.isOpen()) {
        return;
    }
    // The reading under way ends only when the new one has started: a selection that
    // fails leaves the whole list, rows not read yet included.
    if (std::optional<ListCursor> cursor = m_reader(con, User::userid)) {
        m_cursor = std::move(*cursor);
        setRows(m_cursor.next(kBlock));
    }
}

bool HistoryListModel::canFetchMore(const QModelIndex &parent) const
{
    // Only the top level has rows, and they last until the cursor reports its end.
    return !parent.isValid() && !m_cursor.atEnd();
}

void HistoryListModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid()) {
        appendRows(m_cursor.next(kBlock));
    }
}

void HistoryListModel::fetchAll()
{
    appendRows(m_cursor.rest());
}

MyTableModel::MyTableModel(All_DataBase &db, QObject *parent)
    : HistoryListModel({QStringLiteral("예약일시"), QStringLiteral("예약종류"), QStringLiteral("수신자"),
                        QStringLiteral("수신번호"), QStringLiteral("메시지")},
                       false, db, &All_DataBase::getResvList, parent)
{
}

void MyTableModel::getTableData()
{
    read();
}

MyTableModel2::MyTableModel2(All_DataBase &db, QObject *parent)
    : HistoryListModel({QStringLiteral("그룹명"), QStringLiteral("고객명"), QStringLiteral("전화번호"),
                        QStringLiteral("메시지종류"), QStringLiteral("전송상태"), QStringLiteral("메시지"),
                        QStringLiteral("등록일시")},
                       true, db, &All_DataBase::getSendList, parent)
{
}

void MyTableModel2::getTableData2()
{
    read();
}

void MyTableModel2::delTableModel2()
{
    const QSqlDatabase con = connection();
    if (!con.isOpen()) {
        return;
    }
    const QList<Row> shown = rows();
    // Unticked rows are skipped; each ticked one is deleted by phone prefix, number, group,
    // registration time and user.
    for (const Row &row : shown) {
        if (!row.ticked) {
            continue;
        }
        const QString phone = cellText(row, Phone);
        All_DataBase::delSendList(con, prefixOf(phone), numberOf(phone), cellText(row, Group),
                                  cellText(row, Registered), User::userid);
    }
    // Re-read so that the view drops the deleted rows.
    getTableData2();
}

AddrTableModel::AddrTableModel(All_DataBase &db, QObject *parent)
    : HistoryListModel({QStringLiteral("그룹명"), QStringLiteral("고객명"), QStringLiteral("전화번호"),
                        QStringLiteral("이메일주소")},
                       true, db, &All_DataBase::getMemberList, parent)
{
}

void AddrTableModel::get_AddrData()
{
    read();
}

bool AddrTableModel::del_AddrData()
{
    const QSqlDatabase con = connection();
    if (!con.isOpen()) {
        // With no connection it reports the server as reached, so the caller shows no server
        // notice.
        return true;
    }
    const QList<Row> shown = rows();
    bool reached = true;
    for (const Row &row : shown) {
        if (!row.ticked) {
            continue;
        }
        const QString group = cellText(row, Group);
        const QString phone = cellText(row, Phone);
        // A new gateway client for each row.
        Socket_Client_log client;
        client.del_cust_grp_lst(User::userid, group, cellText(row, Customer));
        // The first failure stops the loop: earlier rows stay deleted, and the failing row and
        // those after it remain.
        if (client.failed()) {
            reached = false;
            break;
        }
        // The local row goes only after the gateway accepted its removal.
        All_DataBase::delMemberList(con, group, prefixOf(phone), numberOf(phone), User::userid);
    }
    // Re-read even after a failure, so the rows deleted before it disappear from the list.
    get_AddrData();
    return reached;
}
