/*
 * Defines the static sign-in strings, null until set, and the person constructor.
 */
#include "user.h"

QString User::userid;
QString User::login_time;
QString User::user_telphone;
QString User::user_price;

User::User(const QString &clubname, const QString &username, const QString &phone)
    : clubname(clubname), username(username), phone(phone)
{
}
