#include "tablemodel1.h"

#include "all_database.h"

namespace {

enum Column { Tick, Name, Phone, ColumnCount };

} // namespace

TableModel1::TableModel1(All_DataBase &db, QObject *parent) : QAbstractTableModel(parent), m_db(db)
{
    changeTable();
}

void TableModel1::changeTable()
{
    beginResetModel();
    m_rows.clear();
    for (const User &customer : m_db.getCust_mst(User::userid)) {
        m_rows << Row{false, customer.getUsername(), customer.getPhone()};
    }
    endResetModel();
}

int TableModel1::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TableModel1::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TableModel1::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const Row &row = m_rows.at(index.row());
    switch (index.column()) {
    case Tick:
        if (role == Qt::CheckStateRole) {
            return row.ticked ? Qt::Checked : Qt::Unchecked;
        }
        return role == Qt::EditRole ? QVariant(row.ticked) : QVariant();
    case Name:
        return (role == Qt::DisplayRole || role == Qt::EditRole) ? QVariant(row.name) : QVariant();
    case Phone:
        return (role == Qt::DisplayRole || role == Qt::EditRole) ? QVariant(row.phone) : QVariant();
    default:
        return {};
    }
}

bool TableModel1::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || index.column() != Tick ||
        (role != Qt::CheckStateRole && role != Qt::EditRole)) {
        return false;
    }
    const bool ticked = role == Qt::CheckStateRole ? value.value<Qt::CheckState>() == Qt::Checked : value.toBool();
    m_rows[index.row()].ticked = ticked;
    emit dataChanged(index, index, {Qt::CheckStateRole, Qt::EditRole});
    return true;
}

QVariant TableModel1::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case Tick:
        return QStringLiteral("S");
    case Name:
        return QStringLiteral("이  름");
    case Phone:
        return QStringLiteral("핸드폰");
    default:
        return {};
    }
}

Qt::ItemFlags TableModel1::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == Tick ? base | Qt::ItemIsUserCheckable | Qt::ItemIsEditable : base;
}
