#pragma once

#include "checkabletablemodel.h"

#include <QList>
#include <QString>

class All_DataBase;

// The customer table of the address-book card: a tick, the name and the mobile
// number "011-1234567" of every customer of the signed-in subscriber, by name.
class TableModel1 : public CheckableTableModel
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
    // The rows by name and phone, kept in step with the model's own.
    const QList<Row> &rows() const { return m_customers; }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    All_DataBase &m_db;
    QList<Row> m_customers;
};
