#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// Text rows under fixed column titles, optionally after a tick in column 0 (a boolean,
// the only editable cell). The column types stay the same when there are no rows.
// Each load replaces every row and clears every tick.
class CheckableTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Row
    {
        bool ticked = false;
        QStringList cells; // the text columns, in order
    };

    // titles: the text columns' titles; a tickable model puts the tick column "S" before them.
    CheckableTableModel(const QStringList &titles, bool tickable, QObject *parent = nullptr);

    bool tickable() const { return m_tickable; }
    // The first column that holds text: 1 behind a tick column, else 0.
    int firstTextColumn() const { return m_tickable ? 1 : 0; }
    const QList<Row> &rows() const { return m_rows; }
    // The text of a row in a text column, by the column's number in the model.
    QString cellText(const Row &row, int column) const { return row.cells.value(column - firstTextColumn()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    void setRows(const QList<QStringList> &cells);
    // Adds rows after the last one, unticked: a list read in blocks grows this way.
    void appendRows(const QList<QStringList> &cells);

private:
    bool isTick(int column) const { return m_tickable && column == 0; }

    QStringList m_titles;
    bool m_tickable;
    QList<Row> m_rows;
};
