#pragma once

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

// One request to the account server on one TCP connection: the constructor
// connects, exactly one catalogue method sends its command and reads the reply,
// and the connection is closed. Frames are a 2-byte big-endian length and
// modified UTF-8. Nothing is raised: each method answers its failure value
// ("" or a null string for "none"), and failed() tells a transport failure
// apart from a reply that happens to be empty.
class Socket_Client_log
{
public:
    // The most bytes of request text one frame carries: its length goes in two bytes.
    static constexpr qsizetype kMaxFrameBytes = 0xFFFF;

    Socket_Client_log();
    ~Socket_Client_log();
    Socket_Client_log(const Socket_Client_log &) = delete;
    Socket_Client_log &operator=(const Socket_Client_log &) = delete;

    // The account server reads "&" and "=" as structure and decodes no escapes,
    // so a value holding one of these (or CR, LF, NUL) cannot be sent.
    static bool isSendable(const QString &value);
    // Whether every request that requests makes on the client it is handed could go
    // out: no value holds one of those characters and each fits one frame. That
    // client connects nowhere and sends nothing.
    static bool fits(const std::function<void(Socket_Client_log &)> &requests);

    // True when the request could not be made or no reply frame was read; false once
    // a reply frame (even an empty one) was read, or a command without reply was sent.
    bool failed() const { return m_failed; }

    void setErase();

    // Membership, balance, notices and exit.
    QString setReceive_version();
    QString setReceiver_Data(const QString &id, const QString &passwd);
    QString getId(const QString &id);
    QString setMember_reg(const QString &name, const QString &id, const QString &passwd, const QString &e_mail,
                          const QString &resi, const QString &phone, const QString &sex, const QString &hint,
                          const QString &answer);
    QString setMember_modify(const QString &name, const QString &id, const QString &passwd, const QString &e_mail,
                             const QString &resi, const QString &phone, const QString &sex, const QString &hint,
                             const QString &answer);
    std::array<QString, 2> getName_jumin(const QString &id);
    QString getPasswdHint(const QString &id, const QString &name, const QString &jumin);
    std::array<QString, 2> getAnswer(const QString &regi_no, const QString &hint);
    std::array<QString, 4> getPhoneNum(const QString &id, const QString &name, const QString &jumin);
    QString getPrice(const QString &user);
    QString getCharge(const QString &tel_grp, const QString &tel_no);
    void setUpdateCharge(const QString &charge, const QString &tel_grp, const QString &tel_no);
    QString getNotice();
    void setExit();

    // Synchronisation; the downloads take "all" or a registration time.
    QString checkRegi_date(const QString &all_regi_date);
    QString getGrp_mst_down(const QString &regi_date);
    QString getCust_mst_down(const QString &regi_date);
    QString getCust_mst_lst_down(const QString &regi_date);
    QString getMemo_mst_down(const QString &regi_date);
    QString getCode_mst_down(const QString &regi_date);

    // Write-through of address-book and anniversary changes.
    QString setGrp_mst(const QString &grp_name, const QString &user_id, const QString &grp_desc,
                       const QString &regi_date);
    QString delGrp_mst(const QString &grp_name, const QString &user_id);
    QString setCust_mst(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                        const QString &cust_name, const QString &regi_date);
    QString setCust_mst2(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                         const QString &cust_name, const QString &mail_id, const QString &regi_date);
    QString uptCust_mst2(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                         const QString &cust_name, const QString &mail_id, const QString &regi_date);
    QString del_cust_mst(const QString &user_id, const QString &tel_grp, const QString &tel_no);
    QString setCust_grp_lst(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                            const QString &grp_name, const QString &cust_name, const QString &regi_date);
    QString uptCust_grp_lst(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                            const QString &grp_name, const QString &cust_name, const QString &regi_date);
    QString del_cust_grp_lst(const QString &user_id, const QString &grp_name, const QString &cust_name);
    QString setMemo_mst(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                        const QString &memo_date, const QString &code_grp, const QString &code_valu,
                        const QString &regi_date);
    QString upt_memo_mst(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                         const QString &memo_date, const QString &regi_date);
    QString del_Memo_mst(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                         const QString &code_grp, const QString &code_valu);
    QString setCode_mst(const QString &code, const QString &code_valu, const QString &user_id, const QString &name,
                        const QString &regi_date);
    QString del_code_mst(const QString &user_id, const QString &name);

private:
    struct Measure
    {
    };
    explicit Socket_Client_log(Measure);

    // One key=value pair of a request; a null key puts "&" and the value in
    // verbatim (the synchronisation summary, already a run of pairs).
    struct Field
    {
        const char *key;
        QString value;
    };
    enum Option : unsigned {
        NoReply = 0x1,     // write the frame and close without reading
        SecretReply = 0x2, // the reply never reaches the trace
        QuietErrors = 0x4, // failures write no error details
    };

    // The request's text, or nullopt with the key of the first value that cannot be sent.
    static std::optional<QString> requestText(const char *command, const QList<Field> &fields,
                                              const char **unsendableKey);
    // Makes the object's one request; the reply, or nullopt on any failure.
    std::optional<QString> request(const char *command, const QList<Field> &fields, unsigned options = 0);
    void closeConnection();

    std::unique_ptr<QTcpSocket> m_socket; // null when the constructor failed or the request is over
    bool m_used = false;                  // a request was made (or the connection erased): used, not dead
    bool m_failed = false;
    bool m_measuring = false; // only finds out whether its requests could go out
    bool m_refused = false;   // measuring: a request could not have gone out
    int m_replyTimeoutMs = 0; // read with the address, one look at the settings per request
};
