#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class All_DataBase;

// The download at sign-in: tells the account server what the local copy of the
// subscriber's five synchronised tables holds, and replaces every table that the
// server flags "d" with the server's rows. A table is replaced only when its whole
// reply arrived, was understood and could be stored in one transaction; otherwise
// it stays exactly as it was. An anniversary booked on this installation stays booked.
class LoginDownload
{
public:
    explicit LoginDownload(All_DataBase &db) : m_db(db) {}

    // False when the sign-in must end: the flags reply is shorter than five
    // characters, or a record holds more fields than its table has.
    bool run(const QString &tel_grp, const QString &tel_no, const QString &user_id);

    // What became of one table's download reply.
    enum class Replacement { Replaced, Kept, EndsSignIn };
    // Replaces the user's rows of the table at flag position with the records of
    // its download reply, in one transaction; the table is kept as it was when the
    // reply is malformed or cannot be stored.
    Replacement replace(qsizetype position, const QString &reply, const QString &user_id);

    // How run reads one table's reply (0 groups, 1 customers, 2 memberships,
    // 3 anniversaries, 4 codes): the records it would store, or nullopt when the
    // reply leaves the table as it was or ends the sign-in.
    static constexpr int kTableCount = 5;
    static std::optional<QList<QStringList>> parseReply(int table, const QString &reply, const QString &user_id);

private:
    All_DataBase &m_db;
};
