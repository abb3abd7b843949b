#include "historymodels.h"

#include "all_database.h"
#include "socket_client_log.h"
#include "user.h"

#include <QSqlDatabase>

namespace {

QSqlDatabase connection(const QString &name)
{
    return QSqlDatabase::database(name, false);
}

// A list row's number is the three-digit prefix followed by the rest.
QString prefixOf(const QString &phone)
{
    return phone.left(3);
}

QString numberOf(const QString &phone)
{
    return phone.mid(3);
}

} // namespace

MyTableModel::MyTableModel(All_DataBase &db, QObject *parent)
    : CheckableTableModel({QStringLiteral("예약일시"), QStringLiteral("예약종류"), QStringLiteral("수신자"),
                           QStringLiteral("수신번호"), QStringLiteral("메시지")},
                          false, parent),
      m_con(db.CreateConnection().connectionName())
{
    getTableData();
}

void MyTableModel::getTableData()
{
    const QSqlDatabase con = connection(m_con);
    if (!con.isOpen()) {
        return;
    }
    if (const auto rows = All_DataBase::getResvList(con, User::userid)) {
        setRows(*rows);
    }
}

MyTableModel2::MyTableModel2(All_DataBase &db, QObject *parent)
    : CheckableTableModel({QStringLiteral("그룹명"), QStringLiteral("고객명"), QStringLiteral("전화번호"),
                           QStringLiteral("메시지종류"), QStringLiteral("전송상태"), QStringLiteral("메시지"),
                           QStringLiteral("등록일시")},
                          true, parent),
      m_con(db.CreateConnection().connectionName())
{
    getTableData2();
}

void MyTableModel2::getTableData2()
{
    const QSqlDatabase con = connection(m_con);
    if (!con.isOpen()) {
        return;
    }
    if (const auto rows = All_DataBase::getSendList(con, User::userid)) {
        setRows(*rows);
    }
}

void MyTableModel2::delTableModel2()
{
    const QSqlDatabase con = connection(m_con);
    if (!con.isOpen()) {
        return;
    }
    const QList<Row> shown = rows();
    for (const Row &row : shown) {
        if (!row.ticked) {
            continue;
        }
        const QString phone = cellText(row, Phone);
        All_DataBase::delSendList(con, prefixOf(phone), numberOf(phone), cellText(row, Group),
                                  cellText(row, Registered), User::userid);
    }
    getTableData2();
}

AddrTableModel::AddrTableModel(All_DataBase &db, QObject *parent)
    : CheckableTableModel({QStringLiteral("그룹명"), QStringLiteral("고객명"), QStringLiteral("전화번호"),
                           QStringLiteral("이메일주소")},
                          true, parent),
      m_con(db.CreateConnection().connectionName())
{
    get_AddrData();
}

void AddrTableModel::get_AddrData()
{
    const QSqlDatabase con = connection(m_con);
    if (!con.isOpen()) {
        return;
    }
    if (const auto rows = All_DataBase::getMemberList(con, User::userid)) {
        setRows(*rows);
    }
}

bool AddrTableModel::del_AddrData()
{
    const QSqlDatabase con = connection(m_con);
    if (!con.isOpen()) {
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
        Socket_Client_log client;
        client.del_cust_grp_lst(User::userid, group, cellText(row, Customer));
        if (client.failed()) {
            reached = false;
            break;
        }
        All_DataBase::delMemberList(con, group, prefixOf(phone), numberOf(phone), User::userid);
    }
    get_AddrData();
    return reached;
}
