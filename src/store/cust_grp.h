#pragma once

#include <QString>

class All_DataBase;

// Customer operations of the address-book card and the settings writers, over a store it is given.
class Cust_Grp
{
public:
    explicit Cust_Grp(All_DataBase &db) : m_db(db) {}

    // Removes the customer, all its memberships and all its anniversaries; each step
    // runs whatever the previous one answered.
    void cust_delete(const QString &tel_grp, const QString &tel_no, const QString &user_id);

    // Stores the user's reminder timing (days, hour, minute run together) in their one
    // group "300" row, inserting it the first time. Failures are silent.
    void set_reserv_date(const QString &user_id, const QString &name);
    // Stores the installation's sending method in the group "200" row the database
    // ships with; never inserts it. Failures are silent.
    void set_smsType(const QString &code_valu, const QString &sms_type);

private:
    All_DataBase &m_db;
};
