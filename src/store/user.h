#pragma once

#include <QString>

// A person of the address book (group, name, phone) and, in its static members,
// the sign-in state of the process: set by the sign-in road, read everywhere.
class User
{
public:
    User() = default;
    User(const QString &clubname, const QString &username, const QString &phone);

    QString getClubname() const { return clubname; }
    QString getUsername() const { return username; }
    QString getPhone() const { return phone; }

    bool operator==(const User &other) const = default;

    // Sign-in state; a null string until the sign-in sets it.
    static QString userid;         // trimmed sign-in ID, owner of every per-user row
    static QString login_time;     // server time stamp of the sign-in, registration time of new rows
    static QString user_telphone;  // own mobile number, prefix and rest without separator
    static QString user_price;     // price of one message piece, decimal integer text

private:
    QString clubname;
    QString username;
    QString phone;
};

// A code row: value and name.
class Code
{
public:
    Code() = default;
    Code(const QString &code_valu, const QString &name) : code_valu(code_valu), name(name) {}

    QString getCode_valu() const { return code_valu; }
    QString getName() const { return name; }

    bool operator==(const Code &other) const = default;

private:
    QString code_valu;
    QString name;
};

// An anniversary row: the kind's name (kept in code_valu) and the date yyyy-MM-dd.
class Memorial
{
public:
    Memorial() = default;
    Memorial(const QString &code_valu, const QString &memo_date) : code_valu(code_valu), memo_date(memo_date) {}

    QString getCode_valu() const { return code_valu; }
    QString getMemo_date() const { return memo_date; }

    bool operator==(const Memorial &other) const = default;

private:
    QString code_valu;
    QString memo_date;
};
