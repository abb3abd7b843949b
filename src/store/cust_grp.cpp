/*
 * Carries out customer deletion and two settings writes as sequences of store calls, using
 * code-group row counts to choose between insert and update.
 */
#include "cust_grp.h"

#include "all_database.h"
#include "user.h"

void Cust_Grp::cust_delete(const QString &tel_grp, const QString &tel_no, const QString &user_id)
{
    m_db.delCust_mst(tel_grp, tel_no, user_id);
    m_db.del_tel_CustGrp_lst(tel_grp, tel_no, user_id);
    m_db.setMemo_delete_name(tel_grp, tel_no, user_id);
}

void Cust_Grp::set_reserv_date(const QString &user_id, const QString &name)
{
    bool ok = false;
    // A count that does not parse as a number stops here, so neither insert nor update runs.
    const qlonglong count = m_db.get_Code_Count(QStringLiteral("300"), user_id).toLongLong(&ok);
    if (!ok) {
        return;
    }
    if (count == 0) {
        m_db.setCodeMst_Insert(QStringLiteral("300"), QStringLiteral("1"), user_id, name, User::login_time);
    } else {
        m_db.setCodeMst_upt(QStringLiteral("300"), QStringLiteral("1"), name, User::login_time, user_id);
    }
}

void Cust_Grp::set_smsType(const QString &code_valu, const QString &sms_type)
{
    bool ok = false;
    // Unlike the group "300" lookup, this count is taken without a user id. The update is made for
    // User::userid rather than for a passed user.
    const qlonglong count = m_db.get_Code_Count(QStringLiteral("200")).toLongLong(&ok);
    if (ok && count > 0) {
        m_db.setCodeMst_upt2(QStringLiteral("200"), code_valu, sms_type, User::login_time, User::userid);
    }
}
