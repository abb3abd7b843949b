/*
 * Lists one customer's anniversaries from the store as kind name and date. changeTable splits the
 * phone around its dash, so "011-1234567" queries "011" and "1234567".
 */
#include "tablemodel_memo.h"

#include "all_database.h"

TableModel_MEMO::TableModel_MEMO(All_DataBase &db, QObject *parent)
    : CheckableTableModel({QStringLiteral("기념일명"), QStringLiteral("기념일")}, true, parent), m_db(db)
{
}

void TableModel_MEMO::changeTable(const QString &phone)
{
    QList<QStringList> cells;
    for (const Memorial &memorial : m_db.getMemo_mst_name(phone.left(3), phone.mid(4))) {
        cells << QStringList{memorial.getCode_valu(), memorial.getMemo_date()};
    }
    setRows(cells);
}
