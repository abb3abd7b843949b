#pragma once

#include "checkabletablemodel.h"

class All_DataBase;

// The three lists of the sending-history card. Each asks the main window's store for a
// connection of its own (which also becomes the store's current one) and reads its
// list at once. Without a connection a list stays empty and its operations do nothing.

// Reservation list: reserved messages and reminders whose moment has not come yet.
class MyTableModel : public CheckableTableModel
{
    Q_OBJECT

public:
    explicit MyTableModel(All_DataBase &db, QObject *parent = nullptr);

    void getTableData();

private:
    QString m_con; // connection name: the store removes its connections when it ends
};

// Sent list: logged pieces whose send time has passed, with a tick per row.
class MyTableModel2 : public CheckableTableModel
{
    Q_OBJECT

public:
    enum Column { Tick, Group, Customer, Phone, Kind, State, Message, Registered };

    explicit MyTableModel2(All_DataBase &db, QObject *parent = nullptr);

    void getTableData2();
    // Deletes the log rows of every ticked row (all pieces logged with it), then re-reads.
    void delTableModel2();

private:
    QString m_con;
};

// Member list: the subscriber's group memberships with each customer's e-mail address.
class AddrTableModel : public CheckableTableModel
{
    Q_OBJECT

public:
    enum Column { Tick, Group, Customer, Phone, Mail };

    explicit AddrTableModel(All_DataBase &db, QObject *parent = nullptr);

    void get_AddrData();
    // Removes each ticked membership on the account server, then locally, then re-reads.
    // At the first request that does not reach the server it stops, leaving that row and
    // the rest as they are, and answers false.
    bool del_AddrData();

private:
    QString m_con;
};
