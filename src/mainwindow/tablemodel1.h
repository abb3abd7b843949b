#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

class All_DataBase;

// The customer table of the address-book card: a tick, the name and the mobile
// number "011-1234567" of every customer of the signed-in subscriber, by name.
class TableModel1 : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Row
    {
        bool ticked = false;
        QString name;
        QString phone;
    };

    explicit TableModel1(All_DataBase &db, QObject *parent = nullptr);

    // Loads the rows again; every tick is cleared.
    void changeTable();
    const QList<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    All_DataBase &m_db;
    QList<Row> m_rows;
};
