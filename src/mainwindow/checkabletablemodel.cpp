/*
 * Keeps rows of text, each with its own tick flag, and serves them to views through the standard
 * table model roles; subclasses fill it through setRows or appendRows. The tick column exists only
 * in a tickable model, and it is the only cell that setData changes.
 */
#include "checkabletablemodel.h"

CheckableTableModel::CheckableTableModel(const QStringList &titles, bool tickable, QObject *parent)
    : QAbstractTableModel(parent), m_titles(titles), m_tickable(tickable)
{
}

// Resets the whole model instead of signalling single rows, and every new row starts unticked.
void CheckableTableModel::setRows(const QList<QStringList> &cells)
{
    beginResetModel();
    m_rows.clear();
    for (const QStringList &row : cells) {
        m_rows << Row{false, row};
    }
    endResetModel();
}

void CheckableTableModel::appendRows(const QList<QStringList> &cells)
{
    if (cells.isEmpty()) {
        return;
    }
    const int first = int(m_rows.size());
    // Announces the new rows as positions first to first+n-1: three rows after five existing ones
    // are reported as rows 5 to 7.
    beginInsertRows({}, first, first + int(cells.size()) - 1);
    for (const QStringList &row : cells) {
        m_rows << Row{false, row};
    }
    endInsertRows();
}

int CheckableTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CheckableTableModel::columnCount(const QModelIndex &parent) const
{
    // Counts the tick column in, so two titles give 3 columns when tickable and 2 otherwise.
    return parent.isValid() ? 0 : firstTextColumn() + int(m_titles.size());
}

QVariant CheckableTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const Row &row = m_rows.at(index.row());
    // The tick answers as a check state for drawing and as a plain boolean for editors; it has no
    // display text.
    if (isTick(index.column())) {
        if (role == Qt::CheckStateRole) {
            return row.ticked ? Qt::Checked : Qt::Unchecked;
        }
        return role == Qt::EditRole ? QVariant(row.ticked) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return {};
    }
    return cellText(row, index.column());
}

bool CheckableTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !isTick(index.column()) ||
        (role != Qt::CheckStateRole && role != Qt::EditRole)) {
        return false;
    }
    // A check-state value counts as ticked only when it is fully Checked; an edit value goes
    // through toBool.
    m_rows[index.row()].ticked =
        role == Qt::CheckStateRole ? value.value<Qt::CheckState>() == Qt::Checked : value.toBool();
    emit dataChanged(index, index, {Qt::CheckStateRole, Qt::EditRole});
    return true;
}

QVariant CheckableTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The tick column gives its title as a tooltip too: the views know the tick column by it.
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && isTick(section))) {
        return isTick(section) ? QStringLiteral("S") : m_titles.at(section - firstTextColumn());
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CheckableTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return isTick(index.column()) ? base | Qt::ItemIsUserCheckable | Qt::ItemIsEditable : base;
}
