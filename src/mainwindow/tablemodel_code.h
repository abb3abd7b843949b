#pragma once

#include "checkabletablemodel.h"

class All_DataBase;

// The anniversary kinds of the signed-in subscriber, by name, each after a tick.
// Every change of a tick is written to the trace with the whole table after it.
class TableModel_Code : public CheckableTableModel
{
    Q_OBJECT

public:
    explicit TableModel_Code(All_DataBase &db, QObject *parent = nullptr);

    // Loads the rows again; every tick is cleared.
    void changeTable();

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void printDebugData() const;

    All_DataBase &m_db;
};
