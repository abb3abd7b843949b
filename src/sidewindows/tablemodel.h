#pragma once

#include "checkabletablemodel.h"
#include "user.h"

// The recipient picker's table: a tick, the group, the name and the phone text
// "011-1234567" of each chosen membership. Rows travel in and out as User records
// (group, name, phone); the tick only serves the delete.
class TableModel : public CheckableTableModel
{
    Q_OBJECT

public:
    explicit TableModel(QObject *parent = nullptr);

    // The rows become the records in their order; every tick is cleared.
    void changeTable(const QList<User> &rows);
    // The current rows that stay when the node's rows are added after them: a row goes
    // when its group is empty or its phone text is among the node's (whole texts compared).
    QList<User> getUserInfo(const QList<User> &nodeRows) const;
    // The rows whose tick is not set, in table order.
    QList<User> getDeleteUser() const;
    // Every row, ticked or not, with the phone run together: prefix followed by the rest.
    QList<User> getTele_Number() const;
    // Every row, in table order.
    QList<User> users() const;

private:
    static User user(const Row &row);
};
