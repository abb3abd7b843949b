#pragma once

#include "user.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <optional>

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

    // Message log, emoticons and the external sender's queue.
    void setMsg_mst(const QString &grp_name, const QString &tel_no_total, const QString &sender_no,
                    const QString &cust_name, const QString &msg, const QString &send_type, const QString &recv_f,
                    const QString &resv_time, const QString &send_flag, qint64 send_no);
    // The highest send number over all rows, 0 for an empty table; nullopt when it
    // cannot be read, so that nothing is logged under a guessed number.
    std::optional<qint64> getMsgMst_Max();
    void update_userid(const QString &id);
    std::optional<QStringList> getImtc_lst_();
    QString getImtc_1st(const QString &imtc_nm);
    void setReserv();
    QString getSendData();
    QString getResend();
    void set_port_num(const QString &user_id, const QString &send_no);
    void set_port_num_resend(const QString &user_id, const QString &send_no);
    void setMesg(const QString &stat);

    // The current local moment as stored: yyyy-MM-dd HH:mm:ss.
    static QString now();

private:
    QSqlDatabase open();
    // Prepares and runs one statement with bound values; false (traced) on any error.
    bool run(QSqlQuery &query, const QString &sql, const QVariantList &values = {}) const;

    QSqlDatabase m_db;
    QStringList m_connectionNames;
};
