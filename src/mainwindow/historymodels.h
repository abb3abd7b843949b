#pragma once

#include "checkabletablemodel.h"
#include "listcursor.h"

#include <QSqlDatabase>

#include <optional>

class All_DataBase;

// The three lists of the sending-history card. Each asks the main window's store for a
// connection of its own (which also becomes the store's current one). A list is read
// only when asked, and then in blocks as its view scrolls, as a lazy query model does:
// a long history costs what is shown. Without a connection a list stays empty and its
// operations do nothing.
class HistoryListModel : public CheckableTableModel
{
    Q_OBJECT

public:
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    // Reads every row not read yet, so that the whole list can be exported.
    void fetchAll();

protected:
    using Reader = std::optional<ListCursor> (*)(const QSqlDatabase &con, const QString &user_id);

    HistoryListModel(const QStringList &titles, bool tickable, All_DataBase &db, Reader reader, QObject *parent);

    // Starts a new reading and shows its first block; when the selection fails the
    // list keeps every row it had, also those not read yet.
    void read();
    // The list's own connection; not open when the store could not give one.
    QSqlDatabase connection() const;

private:
    QString m_con; // connection name: the store removes its connections when it ends
    Reader m_reader;
    ListCursor m_cursor;
};

// Reservation list: reserved messages and reminders whose moment has not come yet.
class MyTableModel : public HistoryListModel
{
    Q_OBJECT

public:
    explicit MyTableModel(All_DataBase &db, QObject *parent = nullptr);

    void getTableData();
};

// Sent list: logged pieces whose send time has passed, with a tick per row.
class MyTableModel2 : public HistoryListModel
{
    Q_OBJECT

public:
    enum Column { Tick, Group, Customer, Phone, Kind, State, Message, Registered };

    explicit MyTableModel2(All_DataBase &db, QObject *parent = nullptr);

    void getTableData2();
    // Deletes the log rows of every ticked row (all pieces logged with it), then re-reads.
    void delTableModel2();
};

// Member list: the subscriber's group memberships with each customer's e-mail address.
class AddrTableModel : public HistoryListModel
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
};
