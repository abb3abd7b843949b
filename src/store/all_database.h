#pragma once

#include "listcursor.h"
#include "user.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;
class StatementCache;

// The local database reached by the data-source name "corvdb". Every window keeps
// its own store; every operation runs on the current connection, binds every value,
// catches its own failures and answers a fixed fallback instead of raising.
// A store whose connection failed behaves in every operation as on an SQL error.
class All_DataBase
{
public:
    // Another program's lock on the file is waited for at most the entry's busy time-out
    // in all, by every statement of the store, with the windows painting meanwhile.
    All_DataBase();
    ~All_DataBase();
    All_DataBase(const All_DataBase &) = delete;
    All_DataBase &operator=(const All_DataBase &) = delete;

    // Opens a further connection and makes it the current one; on failure the
    // current connection stays and is returned.
    QSqlDatabase CreateConnection();
    bool isConnected() const;
    // Probes for the start-up check, on the current connection. The SQLite driver opens
    // a connection to a file that is empty, not a database or without the program's
    // tables, and to a missing one too unless its entry says NoCreat, so an open
    // connection alone proves nothing. Each probe is false (traced) when it fails.
    // Whether the table reads these columns, or the table at all when none are named:
    // one statement that names them and reads no row.
    bool readsColumns(const QString &table, const QStringList &columns = {});
    // How many tables the database holds; nullopt when it cannot be read at all.
    std::optional<int> tableCount();
    // Whether the database takes a write: one row written, then rolled back.
    bool takesWrites();
    // The driver's own code for why the store's last statement failed (the SQLite
    // driver gives SQLite's result code); empty when it did not fail.
    QString lastErrorCode() const;
    // The ODBC data-source name every connection opens: "corvdb".
    static QString dataSource();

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
    // What the rows of one send share, read and checked once for all of them: the
    // owner, the outcome and the reservation moment.
    struct MsgLogSend
    {
        QString owner;
        QString sendType;
        QString recvFlag;
        QString stat;
        QString reserved; // the reservation moment as stored; null for an immediate send
    };
    // The row belongs to owner; without one, to the signed-in ID ("null" before sign-in).
    // nullopt (traced) when the reply or the reservation text cannot be read.
    static std::optional<MsgLogSend> msgLogSend(const QString &send_type, const QString &recv_f,
                                                const QString &resv_time, const QString &send_flag,
                                                const QString &owner = QString());
    // One recipient's rows of that send, one per text, stamped with the moment of
    // writing, under the next send number: the highest number is read and the rows
    // written in one write transaction (or in the caller's WriteLock), so that
    // programs logging at once on one database keep one sequence. False (traced) when
    // nothing was written, also when the highest number cannot be read: nothing goes
    // under a guessed number.
    bool setMsg_mstNext(const MsgLogSend &send, const QString &grp_name, const QString &tel_no_total,
                        const QString &sender_no, const QString &cust_name, const QStringList &msgs);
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

    // ---- Address book (all_database_addressbook.cpp) ----
    // Number-answering writers give 1, or 0 on any failure (an existing row included).
    int setGrp_mst(const QString &grp_name, const QString &grp_desc, const QString &user_id,
                   const QString &regi_date);
    int delGrp_mst(const QString &grp_name, const QString &user_id);
    // "1" or "0" for the signed-in user's group; a null string on an SQL error.
    QString getGrp_count(const QString &grp_name);
    // A null string when there is no such group or on an SQL error.
    QString getGrpMst_Desc(const QString &grp_name, const QString &user_id);

    int setCust(const QString &tel_grp, const QString &tel_no, const QString &cust_name, const QString &user_id,
                const QString &regi_date);
    // The import's customer row, which also carries the e-mail address.
    int setCust_mail(const QString &tel_grp, const QString &tel_no, const QString &cust_name, const QString &mail_id,
                     const QString &user_id, const QString &regi_date);
    // 1 when the statement ran, whether or not a row matched.
    int uptCust_mail(const QString &tel_grp, const QString &tel_no, const QString &cust_name, const QString &mail_id,
                     const QString &user_id, const QString &regi_date);
    QList<User> getCust_mst(const QString &user_id);
    // The number (prefix and rest joined) of the last customer of that name; null when
    // none, "a" on an SQL error.
    QString getCust_mst_name(const QString &cust_name, const QString &user_id);
    int delCust_mst(const QString &tel_grp, const QString &tel_no, const QString &user_id);

    // A failing insert (an existing membership included) is silent.
    void setCust_grp_lst(const QString &tel_grp, const QString &tel_no, const QString &cust_name,
                         const QString &grp_name, const QString &user_id, const QString &regi_date);
    int insCust_grp_lst(const QString &tel_grp, const QString &tel_no, const QString &cust_name,
                        const QString &grp_name, const QString &user_id, const QString &regi_date);
    // Moves every membership of the number to grp_name; 1 when the statement ran.
    int uptCust_grp_lst(const QString &tel_grp, const QString &tel_no, const QString &cust_name,
                        const QString &grp_name, const QString &user_id, const QString &regi_date);
    int del_grp_CustGrp_lst(const QString &grp_name, const QString &user_id);
    int del_name_CustGrp_lst(const QString &grp_name, const QString &cust_name, const QString &user_id);
    int del_tel_CustGrp_lst(const QString &tel_grp, const QString &tel_no, const QString &user_id);
    int setMemo_delete_name(const QString &tel_grp, const QString &tel_no, const QString &user_id);

    // An item of the group tree: a group name, or a blank and a member's name (with the
    // member's phone "011-1234567"), or " 없음" under a group without members.
    struct TreeItem
    {
        QString text;
        QString phone;
        bool operator==(const TreeItem &other) const = default;
    };
    std::optional<QList<TreeItem>> getCust_grp_tree(const QString &user_id);
    // The tree item texts alone; nullopt on an SQL error.
    std::optional<QStringList> getCust_grp_lst_(const QString &user_id);
    // Memberships of the signed-in user under the root, a group or a person.
    QList<User> getCust_grp_lst(const QString &clubname);
    QList<User> getCust_grp_lst(const QString &clubname, const QString &parentNode);
    // ---- end of address book ----

    // ---- Anniversaries, kinds and settings (all_database_memo.cpp) ----
    // Writers answer 1, or 0 on any failure. A new anniversary is not booked ("f") unless
    // booked says so ("t"), as for one downloaded that was booked already.
    int setMemo_insert(const QString &tel_grp, const QString &tel_no, const QString &memo_date, const QString &code_grp,
                       const QString &code_valu, const QString &user_id, const QString &regi_date, bool booked = false);
    int setMemo_delete(const QString &tel_grp, const QString &tel_no, const QString &code_grp,
                       const QString &code_valu, const QString &user_id);
    // The signed-in user's anniversaries of the number, each with its kind's name.
    QList<Memorial> getMemo_mst_name(const QString &tel_grp, const QString &tel_no);
    // Confirms every anniversary of the customer on that date; number is prefix and rest joined.
    void update_Confirm(const QString &memo_date, const QString &number, const QString &regi_date);
    // "memo_date,kind,customer,number" for each unconfirmed anniversary due within a month.
    QStringList select_MemoResv();
    // The reminder's send moment "yyyy-MM-dd-HH-mm"; "" when it cannot be computed.
    QString get_sendDate(const QString &memo);
    // The current month without leading zero; "" when no anniversary is stored or on an SQL error.
    QString getMonth();

    int setCodeMst_Insert(const QString &code_grp, const QString &code_valu, const QString &user_id,
                          const QString &name, const QString &regi_date);
    int setCodeMst_del(const QString &name, const QString &user_id);
    // The signed-in user's highest value in the group, compared as numbers; null when none.
    QString getCodeMst_Max(const QString &code_grp);
    // The value for a new anniversary kind: one above every kind the signed-in user has or
    // their anniversaries still use, so a deleted kind's anniversaries never take its name.
    // "1" when there are none; null on an SQL error.
    QString getCodeMst_Next();
    // What adding an anniversary kind came to.
    enum class KindAdded {
        Added,
        Stopped, // approve answered false
        InUse,   // another program held the database past the busy time-out
        Failed,  // the value could not be read or the row not written (traced)
    };
    // Adds a kind of the signed-in user under the value getCodeMst_Next gives, read and
    // written under one write lock, so that two programs adding a kind at once never
    // give two kinds one value. approve hears the value before the row is written, and
    // stops it by answering false: a copy elsewhere is made there.
    KindAdded setCodeMst_InsertNext(const QString &name, const QString &regi_date,
                                    const std::function<bool(const QString &value)> &approve);
    QStringList get_Code_mst(const QString &user_id);
    QList<Code> get_Code_mst2();
    // Null when there is no such row or on an SQL error.
    QString getCodeGrp_etc3(const QString &code_grp, const QString &name);
    QString getCodeGrp_etc(const QString &code_grp);
    // Counts as decimal text; null on an SQL error.
    QString get_Code_Count(const QString &code_grp);
    QString get_Code_Count(const QString &code_grp, const QString &user_id);
    int setCodeMst_upt(const QString &code_grp, const QString &code_valu, const QString &name, const QString &regi_date,
                       const QString &user_id);
    int setCodeMst_upt2(const QString &code_grp, const QString &code_valu, const QString &name,
                        const QString &regi_date, const QString &user_id);
    // The user's reminder timing, the name of their group "300" row; null when none or on an SQL error.
    QString getReserv_date(const QString &user_id);
    // ---- end of anniversaries ----

    // ---- Synchronisation (all_database_sync.cpp) ----
    // The summary of the user's five synchronised sets, sent at sign-in; the phone plays no part.
    QString checkRegi_date(const QString &tel_grp, const QString &tel_no, const QString &user_id);
    // Each wipe deletes the user's rows of one set; true when the statement ran.
    bool del_all_grp_mst(const QString &user_id);
    bool del_all_cust_mst(const QString &user_id);
    bool del_all_cust_grp_lst(const QString &user_id);
    bool del_all_memo_mst(const QString &user_id);
    bool del_all_code_mst(const QString &user_id);
    // The user's latest registration time in the set, or "none".
    QString getMemo_mst_d(const QString &tel_grp, const QString &tel_no, const QString &user_id);
    QString getCode_mst_d(const QString &tel_grp, const QString &tel_no, const QString &user_id);
    // The user's booked anniversaries, each as tel_grp, tel_no, memo_date, code_grp and
    // code_valu; nullopt on an SQL error.
    std::optional<QSet<QStringList>> getMemo_booked(const QString &user_id);
    // The e-mail addresses of the user's customers, by tel_grp and tel_no; nullopt on an SQL error.
    std::optional<QHash<QStringList, QString>> getCust_mails(const QString &user_id);
    // The database's write lock, taken when it is made, another program's lock waited for
    // as any statement waits, and held until commit() or its end, which rolls back what
    // was written under it. What the store reads under it stays true until what it
    // writes on that is committed; the store's transactions made meanwhile join it.
    class WriteLock
    {
    public:
        explicit WriteLock(All_DataBase &store);
        ~WriteLock();
        WriteLock(const WriteLock &) = delete;
        WriteLock &operator=(const WriteLock &) = delete;

        bool held() const { return m_held; }
        // Not taken because another program held the database past the busy time-out.
        bool inUse() const { return m_inUse; }
        // False when it was not held or the commit failed; it is let go either way.
        bool commit();

    private:
        void rollBack();

        All_DataBase &m_store;
        bool m_held = false;
        bool m_inUse = false;
    };
    // Runs work in one write transaction: committed when it answers true, else rolled
    // back. The write lock is held from the start, so work may read what it then writes
    // on. False when the work failed or the transaction could not be opened or committed.
    // Under a WriteLock of the store the work joins it, whose holder commits or rolls back.
    bool inTransaction(const std::function<bool()> &work);
    // ---- end of synchronisation ----

    // ---- Sending history (all_database_history.cpp) ----
    // The history lists run on a connection of their own from CreateConnection and are
    // read in blocks through the answered cursor. Each row is its cells as text in column
    // order; nullopt when the selection fails (traced). Moments are compared with now(),
    // so the lists follow the clock layer.
    // Reservation list: moment, kind, customer, number, message.
    static std::optional<ListCursor> getResvList(const QSqlDatabase &con, const QString &user_id);
    // Sent list: group, customer, number, kind, state, message, registration moment.
    static std::optional<ListCursor> getSendList(const QSqlDatabase &con, const QString &user_id);
    // Member list: group, customer, number, e-mail; a missing group or e-mail reads "없음".
    static std::optional<ListCursor> getMemberList(const QSqlDatabase &con, const QString &user_id);
    // Every log row of that recipient, group and registration moment; false on an SQL error.
    static bool delSendList(const QSqlDatabase &con, const QString &tel_grp, const QString &tel_no,
                            const QString &grp_name, const QString &regi_time, const QString &user_id);
    // The membership of that number in that group; false on an SQL error.
    static bool delMemberList(const QSqlDatabase &con, const QString &grp_name, const QString &tel_grp,
                              const QString &tel_no, const QString &user_id);
    // ---- end of sending history ----

    // The current local moment as stored: yyyy-MM-dd HH:mm:ss.
    static QString now();

private:
    QSqlDatabase open();
    // One statement that writes: 1 when it ran, 0 (traced) on an SQL error.
    int writeRow(const QString &sql, const QVariantList &values) const;
    // An insert that the table's unique key may find already done, which callers
    // expect: that is traced as such instead of failing in the driver. 1 when a row
    // was written; 0 when it was there already or on an SQL error.
    int insertNew(const QString &insert, const QVariantList &values) const;
    // Runs one statement with bound values on the current connection; false (traced)
    // on any error. The statement is prepared once per connection and reused, so
    // query is only good until the store runs its next statement.
    bool run(QSqlQuery &query, const QString &sql, const QVariantList &values = {}) const;
    // Prepares and runs one statement on a given connection, for the lists that keep
    // a connection of their own; query is the caller's alone and may be kept open.
    static bool runOn(const QSqlDatabase &con, QSqlQuery &query, const QString &sql, const QVariantList &values = {});
    // One recipient's rows under that send number, in as many statements as the
    // text needs and without a transaction of their own; false (traced) on a failure.
    bool insertMsgRows(const MsgLogSend &send, const QString &grp_name, const QString &tel_no_total,
                       const QString &sender_no, const QString &cust_name, const QStringList &msgs, qint64 send_no);
    // Marks the rows of one send taken by the external sender.
    void markTaken(const QString &user_id, const QString &send_no, int transNum);

    mutable QString m_lastErrorCode;
    // A WriteLock holds the database.
    bool m_writeLocked = false;
    QSqlDatabase m_db;
    // The prepared statements of the current connection.
    std::unique_ptr<StatementCache> m_statements;
    QStringList m_connectionNames;
};
