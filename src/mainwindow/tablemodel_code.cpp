/*
 * Loads each kind name as a one-cell row and traces every tick change: the intended value first,
 * then the whole table once the base model accepted it.
 */
#include "tablemodel_code.h"

#include "all_database.h"
#include "trace.h"
#include "user.h"

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

TableModel_Code::TableModel_Code(All_DataBase &db, QObject *parent)
    : CheckableTableModel({QStringLiteral("기념일")}, true, parent), m_db(db)
{
    changeTable();
}

void TableModel_Code::changeTable()
{
    QList<QStringList> cells;
    for (const QString &name : m_db.get_Code_mst(User::userid)) {
        cells << QStringList{name};
    }
    setRows(cells);
}

bool TableModel_Code::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Worked out before the base call, so the first trace line appears even for a change the base
    // rejects. CheckStateRole counts only Qt::Checked; other roles take the value's toBool.
    const bool ticked = role == Qt::CheckStateRole ? value.value<Qt::CheckState>() == Qt::Checked : value.toBool();
    Trace::line(QStringLiteral("Setting value at %1,%2 to %3 (an instance of bool)")
                    .arg(index.row())
                    .arg(index.column())
                    .arg(boolText(ticked)));
    if (!CheckableTableModel::setData(index, value, role)) {
        return false;
    }
    Trace::line(QStringLiteral("New value of data:"));
    printDebugData();
    return true;
}

void TableModel_Code::printDebugData() const
{
    for (qsizetype i = 0; i < rows().size(); ++i) {
        const Row &row = rows().at(i);
        Trace::line(QStringLiteral("    row %1:  %2  %3").arg(i).arg(boolText(row.ticked), row.cells.value(0)));
    }
    // A rule of 26 dashes closes each dump.
    Trace::line(QString(26, QLatin1Char('-')));
}
