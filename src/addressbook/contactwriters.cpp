/*
 * Writes one imported contact line to the account server and then to the local store. Each public
 * writer first calls begin, directly or through usable, which clears the offline flag and checks
 * the database connection. It then sends its request on a fresh client through send and writes the
 * local row only when that request did not fail at the transport. The flag left by the last send
 * is what the importer reads after each writer to decide whether to stop. sendable runs the same
 * request builders on a measuring client, so a line is checked against the frame limit before
 * anything goes out, and m_groups spares later lines a group lookup.
 */
#include "contactwriters.h"

#include "all_database.h"
#include "socket_client_log.h"
#include "trace.h"
#include "user.h"

namespace {

// The two answers that callers compare against: written and refused.
const QString kWritten = QStringLiteral("s");
const QString kRefused = QStringLiteral("f");

// The requests of the writers, as the signed-in user with the sign-in time; also
// made beforehand on a client that only measures them.
void sendCustomer(Socket_Client_log &client, const QString &tel_grp, const QString &tel_no, const QString &p_name,
                  const QString &email_addr)
{
    // User::userid and User::login_time are read when the request is built, so measuring and
    // sending use the same values.
    client.setCust_mst2(User::userid, tel_grp, tel_no, p_name, email_addr, User::login_time);
}

void sendCustomerUpdate(Socket_Client_log &client, const QString &tel_grp, const QString &tel_no, const QString &p_name,
                        const QString &email_addr)
{
    client.uptCust_mst2(User::userid, tel_grp, tel_no, p_name, email_addr, User::login_time);
}

void sendGroup(Socket_Client_log &client, const QString &grp_name)
{
    // The group name also goes as its own description, as in the local insert that writeGroup
    // makes.
    client.setGrp_mst(grp_name, User::userid, grp_name, User::login_time);
}

void sendMembership(Socket_Client_log &client, const QString &tel_grp, const QString &tel_no, const QString &p_name,
                    const QString &grp_name)
{
    client.setCust_grp_lst(User::userid, tel_grp, tel_no, grp_name, p_name, User::login_time);
}

void sendMembershipUpdate(Socket_Client_log &client, const QString &tel_grp, const QString &tel_no,
                          const QString &p_name, const QString &grp_name)
{
    client.uptCust_grp_lst(User::userid, tel_grp, tel_no, grp_name, p_name, User::login_time);
}

} // namespace

// The number is split as the writers split it: the first three characters are the prefix and the
// rest follows, so "0101234567" gives "010" and "1234567". All five requests run on the one
// measuring client, so a line passes only when the overwrite requests and the group request fit as
// well as the inserts.
bool ContactWriters::sendable(const QString &phone_num, const QString &p_name, const QString &email_addr,
                              const QString &grp_name)
{
    const QString tel_grp = phone_num.left(3);
    const QString tel_no = phone_num.mid(3);
    return Socket_Client_log::fits([&](Socket_Client_log &client) {
        sendCustomer(client, tel_grp, tel_no, p_name, email_addr);
        sendCustomerUpdate(client, tel_grp, tel_no, p_name, email_addr);
        sendGroup(client, grp_name);
        sendMembership(client, tel_grp, tel_no, p_name, grp_name);
        sendMembershipUpdate(client, tel_grp, tel_no, p_name, grp_name);
    });
}

bool ContactWriters::begin()
{
    // Clearing the flag first means that a refusal for want of a database connection does not
    // leave the previous writer's offline answer behind.
    m_offline = false;
    return m_db.isConnected();
}

bool ContactWriters::usable(const QString &phone_num)
{
    // The length check keeps left(3) and mid(3) from splitting a number that has no rest; a
    // two-character number is refused before anything is sent.
    return begin() && phone_num.size() >= 3;
}

bool ContactWriters::send(const std::function<void(Socket_Client_log &)> &request)
{
    // Each request gets a new client, and m_offline reflects only this latest send.
    Socket_Client_log client;
    request(client);
    m_offline = client.failed();
    return !m_offline;
}

bool ContactWriters::writeGroup(const QString &grp_name)
{
    // The group request goes to the server on every call, even for a group already known here;
    // only the local lookup and insert are skipped.
    if (!send([&](Socket_Client_log &client) { sendGroup(client, grp_name); })) {
        return false;
    }
    // Most lines of a file name a group that an earlier line already made; the
    // insert would only fail on the unique key, so it is not tried, and a group
    // found or written once is not looked up again for the lines after.
    if (m_groups.contains(grp_name) || m_db.getGrp_count(grp_name) == QLatin1String("1")) {
        // A group found by lookup is cached too, so the next line that names it makes no database
        // query.
        m_groups.insert(grp_name);
        Trace::line(QStringLiteral("그룹 등록: 이미 있는 그룹입니다"));
        return true;
    }
    const int result = m_db.setGrp_mst(grp_name, grp_name, User::userid, User::login_time);
    // Only a successful insert is cached, so a failed one is looked up again on the next line. The
    // writer still answers true, since here only the transport decides failure.
    if (result == 1) {
        m_groups.insert(grp_name);
    }
    Trace::line(QStringLiteral("그룹 등록 ok = ") + QString::number(result));
    return true;
}

QString ContactWriters::insert_cust_mst(const QString &phone_num, const QString &p_name, const QString &email_addr,
                                        const QString &)
{
    if (!usable(phone_num)) {
        return kRefused;
    }
    const QString tel_grp = phone_num.left(3);
    const QString tel_no = phone_num.mid(3);
    // The server comes first, so a transport failure leaves the local store untouched for this
    // line.
    if (!send([&](Socket_Client_log &client) { sendCustomer(client, tel_grp, tel_no, p_name, email_addr); })) {
        return kRefused;
    }
    // Any local result other than 1 refuses the line, even though the server already took the
    // request.
    if (m_db.setCust_mail(tel_grp, tel_no, p_name, email_addr, User::userid, User::login_time) != 1) {
        Trace::line(QStringLiteral("           고객등록 에러.."));
        return kRefused;
    }
    return kWritten;
}

QString ContactWriters::insert_cust_grp_lst(const QString &phone_num, const QString &p_name, const QString &,
                                            const QString &grp_name)
{
    // The group goes out, and into the store when it is missing, before the membership request.
    if (!usable(phone_num) || !writeGroup(grp_name)) {
        return kRefused;
    }
    const QString tel_grp = phone_num.left(3);
    const QString tel_no = phone_num.mid(3);
    if (!send([&](Socket_Client_log &client) { sendMembership(client, tel_grp, tel_no, p_name, grp_name); })) {
        return kRefused;
    }
    // As with the customer row, the membership answers written only when exactly one local row was
    // inserted.
    if (m_db.insCust_grp_lst(tel_grp, tel_no, p_name, grp_name, User::userid, User::login_time) != 1) {
        Trace::line(QStringLiteral("        고객그룹등록 에러..."));
        return kRefused;
    }
    return kWritten;
}

QString ContactWriters::update_cust_mst(const QString &phone_num, const QString &p_name, const QString &email_addr,
                                        const QString &)
{
    if (!usable(phone_num)) {
        return kRefused;
    }
    const QString tel_grp = phone_num.left(3);
    const QString tel_no = phone_num.mid(3);
    if (!send([&](Socket_Client_log &client) { sendCustomerUpdate(client, tel_grp, tel_no, p_name, email_addr); })) {
        return kRefused;
    }
    // The update is answered by the local result alone: 1 is written, anything else is refused.
    return m_db.uptCust_mail(tel_grp, tel_no, p_name, email_addr, User::userid, User::login_time) == 1 ? kWritten
                                                                                                       : kRefused;
}

QString ContactWriters::update_cust_grp_lst(const QString &phone_num, const QString &p_name, const QString &,
                                            const QString &grp_name)
{
    // The group goes out before the number is looked at, so a short number still leaves the group written.
    if (!begin() || !writeGroup(grp_name) || phone_num.size() < 3) {
        return kRefused;
    }
    const QString tel_grp = phone_num.left(3);
    const QString tel_no = phone_num.mid(3);
    // The membership update is sent only after the group request succeeded at the transport.
    if (!send([&](Socket_Client_log &client) { sendMembershipUpdate(client, tel_grp, tel_no, p_name, grp_name); })) {
        return kRefused;
    }
    return m_db.uptCust_grp_lst(tel_grp, tel_no, p_name, grp_name, User::userid, User::login_time) == 1 ? kWritten
                                                                                                        : kRefused;
}
