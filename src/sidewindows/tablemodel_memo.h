#pragma once

#include "checkabletablemodel.h"

class All_DataBase;

// The anniversaries of one customer in the anniversary register: a tick, the kind's
// name and the date as stored. Empty until a customer is loaded.
class TableModel_MEMO : public CheckableTableModel
{
    Q_OBJECT

public:
    explicit TableModel_MEMO(All_DataBase &db, QObject *parent = nullptr);

    // Loads the anniversaries of the customer with that phone ("011-1234567"); every tick is cleared.
    void changeTable(const QString &phone);

private:
    All_DataBase &m_db;
};
