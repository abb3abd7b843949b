/*
 * Keeps a name-and-phone copy of every customer beside the base model's rows. Both are filled in
 * one loop, so index i names the same customer in each.
 */
#include "tablemodel1.h"

#include "all_database.h"

TableModel1::TableModel1(All_DataBase &db, QObject *parent)
    : CheckableTableModel({QStringLiteral("이  름"), QStringLiteral("핸드폰")}, true, parent), m_db(db)
{
    changeTable();
}

void TableModel1::changeTable()
{
    m_customers.clear();
    QList<QStringList> cells;
    for (const User &customer : m_db.getCust_mst(User::userid)) {
        m_customers << Row{false, customer.getUsername(), customer.getPhone()};
        cells << QStringList{customer.getUsername(), customer.getPhone()};
    }
    setRows(cells);
}

bool TableModel1::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!CheckableTableModel::setData(index, value, role)) {
        return false;
    }
    // Copies the base model's tick for that row, only once the base accepted the change.
    m_customers[index.row()].ticked = CheckableTableModel::rows().at(index.row()).ticked;
    return true;
}
