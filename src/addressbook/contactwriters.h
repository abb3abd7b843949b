#pragma once

#include <QSet>
#include <QString>

#include <functional>

class All_DataBase;
class Socket_Client_log;

// The four writers of the contact-file import. Each sends its account-server
// requests itself, each on a new connection, then writes the local rows as the
// signed-in user with the sign-in time, and answers "s" or "f". When a request
// fails at the transport the writer stops before any further local change,
// answers "f" and offline() tells why.
class ContactWriters
{
public:
    explicit ContactWriters(All_DataBase &db) : m_db(db) {}

    QString insert_cust_mst(const QString &phone_num, const QString &p_name, const QString &email_addr,
                            const QString &grp_name);
    QString insert_cust_grp_lst(const QString &phone_num, const QString &p_name, const QString &email_addr,
                                const QString &grp_name);
    QString update_cust_mst(const QString &phone_num, const QString &p_name, const QString &email_addr,
                            const QString &grp_name);
    QString update_cust_grp_lst(const QString &phone_num, const QString &p_name, const QString &email_addr,
                                const QString &grp_name);

    // Whether every request the writers may make for this line, to insert it or to
    // overwrite it, can go out: no value holds a character the server reads as
    // structure and each request fits one frame. Nothing is sent.
    static bool sendable(const QString &phone_num, const QString &p_name, const QString &email_addr,
                         const QString &grp_name);

    // True when the last writer stopped because the account server could not be reached.
    bool offline() const { return m_offline; }

private:
    // Sends one request on a new connection; false, and offline, when it failed at the transport.
    bool send(const std::function<void(Socket_Client_log &)> &request);
    // Sends the group with itself as description and inserts it locally unless it
    // exists; false when the request failed at the transport.
    bool writeGroup(const QString &grp_name);
    // Clears offline; false without a connection.
    bool begin();
    // begin(), and a number long enough to split into prefix and rest.
    bool usable(const QString &phone_num);

    All_DataBase &m_db;
    bool m_offline = false;
    // The groups this import found in the store or wrote there; nothing else
    // changes the store while an import runs.
    QSet<QString> m_groups;
};
