#pragma once

#include "user.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>

class QSqlQuery;

// The local database reached by the data-source name "corvdb". Every window keeps
// its own store; every operation runs on the current connection, binds every value,
// catches its own failures and answers a fixed fallback instead of raising.
// A store whose connection failed behaves in every operation as on an SQL error.
class All_DataBase
{
public:
    All_DataBase();
    ~All_DataBase();
    All_DataBase(const All_DataBase &) = delete;
    All_DataBase &operator=(const All_DataBase &) = delete;

    // Opens a further connection and makes it the current one; on failure the
    // current connection stays and is returned.
    QSqlDatabase CreateConnection();
    bool isConnected() const;

    // Member rows and release date.
    QString checkUser(const QString &tel_grp, const QString &tel_no, const QString &user_id);
    QString checkPhoneNum(const QString &tel_grp, const QString &tel_no);
    void setMember_reg(const QString &tel_grp, const QString &tel_no, const QString &user_id, const QString &name,
                       const QString &e_mail);
    void setMember_modify(const QString &tel_grp, const QString &tel_no, const QString &user_id, const QString &name,
                          const QString &e_mail);
    std::array<QString, 3> get_PhoneNum();
    QString getVersion_date();

    // The current local moment as stored: yyyy-MM-dd HH:mm:ss.
    static QString now();

private:
    QSqlDatabase open();
    // Prepares and runs one statement with bound values; false (traced) on any error.
    bool run(QSqlQuery &query, const QString &sql, const QVariantList &values = {}) const;

    QSqlDatabase m_db;
    QStringList m_connectionNames;
};
