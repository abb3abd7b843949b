/*
 * Talks to the account server with one request per object: the default constructor connects, the
 * first request sends one frame and reads at most one reply, and the connection is then closed, so
 * a second request on the same object fails. Each public method names a command and its key-value
 * fields; request builds the text with requestText, frames it as a 2-byte big-endian length plus
 * modified UTF-8, and reads the reply with ReplyReaders::accountFrame. A failure comes back as
 * nullopt, which the methods turn into an empty or null text or an array of null entries. An
 * object built with Measure sends nothing and only records whether any request would be refused.
 */
#include "socket_client_log.h"

#include "bytesource.h"
#include "codec.h"
#include "hostconnect.h"
#include "replyreaders.h"
#include "requestsocket.h"
#include "settings.h"
#include "trace.h"
#include "user.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <algorithm>

namespace {

// The failure value of most text results: an empty text, not none.
QString emptyText()
{
    // An empty but non-null text: the value_or fallback of most methods below and what request
    // answers for a null reply, so those callers see one form; getPrice and getCharge fall back to
    // a null text instead.
    return QStringLiteral("");
}

// Cuts the reply at every comma (empty pieces dropped) into the entries in turn;
// further pieces are ignored. When the pieces run out before an entry, the
// entries filled so far are the result.
template <std::size_t N>
std::array<QString, N> splitReply(const std::optional<QString> &reply, const char *command)
{
    // Entries start as null texts, so an absent reply gives N nulls without a trace line. With N =
    // 2, "a,,b" drops the empty middle piece and gives "a" and "b"; "a" gives "a" and null and
    // traces too few pieces; in "a,b,c" the "c" is ignored.
    std::array<QString, N> entries;
    if (!reply) {
        return entries;
    }
    const QStringList pieces = reply->split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (std::size_t i = 0; i < N; ++i) {
        if (qsizetype(i) == pieces.size()) {
            Trace::error(QStringLiteral("scl %1: the reply has too few pieces").arg(QLatin1String(command)));
            return entries;
        }
        entries[i] = pieces.at(qsizetype(i));
    }
    return entries;
}

} // namespace

// Connects at construction with the account server's settings and keeps its reply time-out for
// request. On failure the socket is dropped and m_failed set, so the first request fails with "no
// connection" without writing.
Socket_Client_log::Socket_Client_log() : m_socket(std::make_unique<RequestSocket>())
{
    const Settings::Server server = Settings::accountServer();
    m_replyTimeoutMs = server.replyTimeoutMs;
    if (const QString problem = connectWithin(*m_socket, server.host, server.port, server.connectTimeoutMs);
        !problem.isEmpty()) {
        Trace::line(QStringLiteral("scl exception"));
        Trace::error(QStringLiteral("scl: cannot connect to %1:%2: %3").arg(server.host).arg(server.port).arg(problem));
        m_socket.reset();
        m_failed = true;
    }
}

// Never connects: with m_measuring set, request only updates m_refused and answers nullopt.
Socket_Client_log::Socket_Client_log(Measure) : m_failed(true), m_measuring(true)
{
}

Socket_Client_log::~Socket_Client_log() = default;

bool Socket_Client_log::isSendable(const QString &value)
{
    // & and = are refused because requestText separates fields with & and keys from values with =;
    // NUL, CR and LF are refused too, and an empty value passes.
    return std::none_of(value.cbegin(), value.cend(), [](QChar c) {
        return c == QLatin1Char('&') || c == QLatin1Char('=') || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
               c.unicode() == 0;
    });
}

// Runs the caller's requests against a measuring object and answers whether none would be refused
// for an unsendable value or an oversized frame. Meanwhile every request answers nullopt, so the
// methods the callback calls give empty or null results.
bool Socket_Client_log::fits(const std::function<void(Socket_Client_log &)> &requests)
{
    Socket_Client_log measure{Measure{}};
    requests(measure);
    return !measure.m_refused;
}

// A socket still present has never been used, since every request drops it; closing it and marking
// it used makes a later request fail with "the connection was used already". The trace line is
// written only when no connection was made and none used.
void Socket_Client_log::setErase()
{
    if (m_socket) {
        closeConnection();
        m_used = true;
    } else if (!m_used) {
        Trace::line(QStringLiteral("erase exce"));
    }
}

void Socket_Client_log::closeConnection()
{
    // Whatever was written has been handed to the system, so dropping the socket
    // closes the connection at once without losing the request.
    m_socket.reset();
}

// Builds "cmd=<command>" and then "&key=value" per field in order; command member_id with id abc
// gives "cmd=member_id&id=abc". A null value is written as null. A field with a null key is
// appended as "&value" without the isSendable check. The first keyed field whose value cannot be
// sent stops the build, and its key goes to unsendableKey.
std::optional<QString> Socket_Client_log::requestText(const char *command, const QList<Field> &fields,
                                                      const char **unsendableKey)
{
    // Appended piece by piece into one buffer: every request of an import is built here.
    QString text;
    text.reserve(128);
    text += QLatin1String("cmd=");
    text += QLatin1String(command);
    for (const Field &field : fields) {
        if (field.key && !isSendable(field.value)) {
            *unsendableKey = field.key;
            return std::nullopt;
        }
        text += QLatin1Char('&');
        if (field.key) {
            text += QLatin1String(field.key);
            text += QLatin1Char('=');
        }
        if (field.value.isNull()) {
            text += QLatin1String("null");
        } else {
            text += field.value;
        }
    }
    return text;
}

std::optional<QString> Socket_Client_log::request(const char *command, const QList<Field> &fields, unsigned options)
{
    // Every failure path goes through here: it marks the object failed and drops the connection,
    // and QuietErrors silences only the trace, not these effects.
    const auto fail = [&](const QString &reason) -> std::optional<QString> {
        m_failed = true;
        closeConnection();
        if (!(options & QuietErrors)) {
            Trace::error(QStringLiteral("scl %1: %2").arg(QLatin1String(command), reason));
        }
        return std::nullopt;
    };
    const char *unsendableKey = nullptr;
    const std::optional<QString> text = requestText(command, fields, &unsendableKey);
    // m_refused stays set once any measured request is refused, and an unsendable text counts as
    // refused like an oversized one.
    if (m_measuring) {
        // Modified UTF-8 takes at most three bytes for each UTF-16 unit, so most requests
        // fit without being encoded.
        m_refused = m_refused || !text ||
                    (text->size() * 3 > kMaxFrameBytes && Codec::toModifiedUtf8(*text).size() > kMaxFrameBytes);
        return std::nullopt;
    }
    // Encoded before the socket check so that the size test below reuses it; an unsendable text
    // gives an empty payload that is never sent.
    const QByteArray payload = text ? Codec::toModifiedUtf8(*text) : QByteArray();
    if (!m_socket) {
        return fail(m_used ? QStringLiteral("the connection was used already") : QStringLiteral("no connection"));
    }
    // Marked used before the text checks, so a refused value still spends the object's one
    // connection.
    m_used = true;

    if (!text) {
        Trace::line(QStringLiteral("scl %1 not sent: the value of %2 holds &, =, CR, LF or NUL")
                        .arg(QLatin1String(command), QLatin1String(unsendableKey)));
        return fail(QStringLiteral("a value cannot be sent"));
    }
    if (payload.size() > kMaxFrameBytes) {
        return fail(QStringLiteral("a request of %1 bytes does not fit one frame").arg(payload.size()));
    }
    Trace::line(QStringLiteral("scl request: ") + Trace::maskRequest(*text));

    const QDeadlineTimer deadline(m_replyTimeoutMs);
    // The length goes out as two big-endian bytes ahead of the payload: for 300 bytes they are
    // 0x01 and 0x2C.
    const QByteArray frame = QByteArray(1, char(payload.size() >> 8)) + char(payload.size() & 0xFF) + payload;
    if (const QString problem = writeAll(*m_socket, frame, deadline); !problem.isEmpty()) {
        return fail(QStringLiteral("cannot send: ") + problem);
    }
    // A request without a reply ends here, closing the connection and answering a null text that
    // no caller in this file reads.
    if (options & NoReply) {
        closeConnection();
        m_failed = false;
        return QString();
    }

    SocketSource source(*m_socket, deadline);
    QString problem;
    // Read under the same deadline as the write, so the time-out bounds the whole exchange, not
    // each half.
    const std::optional<QString> reply = ReplyReaders::accountFrame(source, &problem);
    if (!reply) {
        return fail(problem);
    }
    closeConnection();
    m_failed = false;
    // Not even a secret reply's length: with the known fields it would give the password's.
    Trace::line((options & SecretReply) ? QStringLiteral("scl reply: (not traced)")
                                        : QStringLiteral("scl reply: ") + *reply);
    // A null reply text is answered as the empty text, the same value callers get from value_or
    // when the request failed.
    return reply->isNull() ? emptyText() : *reply;
}

// Membership, balance, notices and exit.

QString Socket_Client_log::setReceive_version()
{
    // Failures of the version check are not traced, but they still set m_failed and close the
    // connection.
    return request("version_check", {}, QuietErrors).value_or(emptyText());
}

QString Socket_Client_log::setReceiver_Data(const QString &id, const QString &passwd)
{
    // The member record's unread fields are not known to be harmless, so it stays out of the trace.
    return request("member_login", {{"id", id}, {"passwd", passwd}}, SecretReply).value_or(emptyText());
}

QString Socket_Client_log::getId(const QString &id)
{
    return request("member_id", {{"id", id}}).value_or(emptyText());
}

QString Socket_Client_log::setMember_reg(const QString &name, const QString &id, const QString &passwd,
                                         const QString &e_mail, const QString &resi, const QString &phone,
                                         const QString &sex, const QString &hint, const QString &answer)
{
    // Sent with QuietErrors; member_modify below sends the same fields in the same order but
    // traces its failures.
    return request("member_reg",
                   {{"phone", phone},
                    {"id", id},
                    {"name", name},
                    {"passwd", passwd},
                    {"e_mail", e_mail},
                    {"resident_num", resi},
                    {"sex", sex},
                    {"passwd_hint", hint},
                    {"answer", answer}},
                   QuietErrors)
        .value_or(emptyText());
}

QString Socket_Client_log::setMember_modify(const QString &name, const QString &id, const QString &passwd,
                                            const QString &e_mail, const QString &resi, const QString &phone,
                                            const QString &sex, const QString &hint, const QString &answer)
{
    return request("member_modify", {{"phone", phone},
                                     {"id", id},
                                     {"name", name},
                                     {"passwd", passwd},
                                     {"e_mail", e_mail},
                                     {"resident_num", resi},
                                     {"sex", sex},
                                     {"passwd_hint", hint},
                                     {"answer", answer}})
        .value_or(emptyText());
}

std::array<QString, 2> Socket_Client_log::getName_jumin(const QString &id)
{
    // The two entries are the reply's first two non-empty comma-separated pieces, with nulls when
    // the reply is short or the request failed; SecretReply keeps the reply out of the trace.
    return splitReply<2>(request("member_name", {{"id", id}}, SecretReply), "member_name");
}

QString Socket_Client_log::getPasswdHint(const QString &id, const QString &name, const QString &jumin)
{
    // The hint question is masked in requests, so its reply is kept out of the trace too.
    return request("member_hint", {{"id", id}, {"name", name}, {"jumin", jumin}}, SecretReply).value_or(emptyText());
}

// Only the first comma separates: the password after it may hold commas itself.
std::array<QString, 2> Socket_Client_log::getAnswer(const QString &regi_no, const QString &hint)
{
    const std::optional<QString> reply =
        request("member_answer", {{"jumin", regi_no}, {"hint", hint}}, SecretReply);
    // A failed request and an empty reply both give two null entries. "q,a,b" gives "q" and "a,b";
    // "q" alone gives "q" and null, with the too-few-pieces trace.
    if (!reply || reply->isEmpty()) {
        return {};
    }
    const qsizetype comma = reply->indexOf(QLatin1Char(','));
    if (comma < 0) {
        Trace::error(QStringLiteral("scl member_answer: the reply has too few pieces"));
        return {*reply, QString()};
    }
    return {reply->left(comma), reply->mid(comma + 1)};
}

// Too few pieces leave the rest none, as for any array reply. An empty piece or more
// than four is no answer at all, so a malformed reply can never put a stray piece
// where the number or balance belongs.
std::array<QString, 4> Socket_Client_log::getPhoneNum(const QString &id, const QString &name, const QString &jumin)
{
    const std::optional<QString> reply =
        request("member_phone", {{"id", id}, {"name", name}, {"jumin", jumin}}, SecretReply);
    if (reply) {
        // Split without dropping empty pieces, unlike splitReply, so "a,,b" is caught here and
        // gives four nulls, while "a,b" passes on and splitReply<4> answers "a", "b" and two nulls
        // with a trace.
        const QStringList pieces = reply->split(QLatin1Char(','));
        if (pieces.size() > 4 || pieces.contains(QString())) {
            Trace::error(QStringLiteral("scl member_phone: the reply is not four pieces"));
            return {};
        }
    }
    return splitReply<4>(reply, "member_phone");
}

QString Socket_Client_log::getPrice(const QString &user)
{
    // On failure this and getCharge give a null text, not the empty text of the other methods.
    return request("price", {{"user_id", user}}).value_or(QString());
}

QString Socket_Client_log::getCharge(const QString &tel_grp, const QString &tel_no)
{
    return request("charge", {{"tel_grp", tel_grp}, {"tel_no", tel_no}}).value_or(QString());
}

void Socket_Client_log::setUpdateCharge(const QString &charge, const QString &tel_grp, const QString &tel_no)
{
    // Written without reading a reply; a failure shows only in m_failed and the trace, since
    // nothing is returned.
    request("update_charge", {{"charge", charge}, {"tel_grp", tel_grp}, {"tel_no", tel_no}}, NoReply);
}

QString Socket_Client_log::getNotice()
{
    return request("notice", {{"nnn", QStringLiteral("eee")}}).value_or(emptyText());
}

void Socket_Client_log::setExit()
{
    // Like update_charge: no fields, the connection closed after the write and no reply read.
    request("exit", {}, NoReply);
}

// Synchronisation.

QString Socket_Client_log::checkRegi_date(const QString &all_regi_date)
{
    // The null key appends all_regi_date raw, between cmd and user_id, without the isSendable
    // check, so whatever separators the caller's text holds go out as they are.
    return request("check_regi_date", {{nullptr, all_regi_date}, {"user_id", User::userid}}).value_or(emptyText());
}

QString Socket_Client_log::getGrp_mst_down(const QString &regi_date)
{
    // The download requests here differ only in command; each pairs the date with User::userid
    // rather than with a parameter.
    return request("g_regi_date", {{"regi_date", regi_date}, {"user_id", User::userid}}).value_or(emptyText());
}

QString Socket_Client_log::getCust_mst_down(const QString &regi_date)
{
    return request("cu_regi_date", {{"regi_date", regi_date}, {"user_id", User::userid}}).value_or(emptyText());
}

QString Socket_Client_log::getCust_mst_lst_down(const QString &regi_date)
{
    return request("cust_mst_lst_date", {{"regi_date", regi_date}, {"user_id", User::userid}}).value_or(emptyText());
}

QString Socket_Client_log::getMemo_mst_down(const QString &regi_date)
{
    return request("memo_mst_down", {{"regi_date", regi_date}, {"user_id", User::userid}}).value_or(emptyText());
}

QString Socket_Client_log::getCode_mst_down(const QString &regi_date)
{
    return request("code_mst_down", {{"regi_date", regi_date}, {"user_id", User::userid}}).value_or(emptyText());
}

// Write-through of address-book and anniversary changes.

QString Socket_Client_log::setGrp_mst(const QString &grp_name, const QString &user_id, const QString &grp_desc,
                                      const QString &regi_date)
{
    // Sent with QuietErrors, as in_memo_mst is; the other write-through requests trace their
    // failures.
    return request("in_grp_mst",
                   {{"grp_name", grp_name}, {"user_id", user_id}, {"grp_desc", grp_desc}, {"regi_date", regi_date}},
                   QuietErrors)
        .value_or(emptyText());
}

QString Socket_Client_log::delGrp_mst(const QString &grp_name, const QString &user_id)
{
    return request("del_grp_mst", {{"grp_name", grp_name}, {"user_id", user_id}}).value_or(emptyText());
}

QString Socket_Client_log::setCust_mst(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                                       const QString &cust_name, const QString &regi_date)
{
    return request("in_cust_mst", {{"user_id", user_id},
                                   {"tel_grp", tel_grp},
                                   {"tel_no", tel_no},
                                   {"cust_name", cust_name},
                                   {"regi_date", regi_date}})
        .value_or(emptyText());
}

QString Socket_Client_log::setCust_mst2(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                                        const QString &cust_name, const QString &mail_id, const QString &regi_date)
{
    // The fields of in_cust_mst plus mail_id; upt_cust_mst2 below sends the identical list under
    // its own command.
    return request("in_cust_mst2", {{"user_id", user_id},
                                    {"tel_grp", tel_grp},
                                    {"tel_no", tel_no},
                                    {"cust_name", cust_name},
                                    {"mail_id", mail_id},
                                    {"regi_date", regi_date}})
        .value_or(emptyText());
}

QString Socket_Client_log::uptCust_mst2(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                                        const QString &cust_name, const QString &mail_id, const QString &regi_date)
{
    return request("upt_cust_mst2", {{"user_id", user_id},
                                     {"tel_grp", tel_grp},
                                     {"tel_no", tel_no},
                                     {"cust_name", cust_name},
                                     {"mail_id", mail_id},
                                     {"regi_date", regi_date}})
        .value_or(emptyText());
}

QString Socket_Client_log::del_cust_mst(const QString &user_id, const QString &tel_grp, const QString &tel_no)
{
    // Names the entry by user, group and number only; no name is sent, unlike del_cust_grp_lst.
    return request("del_cust_mst", {{"user_id", user_id}, {"tel_grp", tel_grp}, {"tel_no", tel_no}})
        .value_or(emptyText());
}

QString Socket_Client_log::setCust_grp_lst(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                                           const QString &grp_name, const QString &cust_name, const QString &regi_date)
{
    return request("in_cust_grp_lst", {{"user_id", user_id},
                                       {"tel_grp", tel_grp},
                                       {"tel_no", tel_no},
                                       {"grp_name", grp_name},
                                       {"cust_name", cust_name},
                                       {"regi_date", regi_date}})
        .value_or(emptyText());
}

QString Socket_Client_log::uptCust_grp_lst(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                                           const QString &grp_name, const QString &cust_name, const QString &regi_date)
{
    return request("upt_cust_grp_lst", {{"user_id", user_id},
                                        {"tel_grp", tel_grp},
                                        {"tel_no", tel_no},
                                        {"grp_name", grp_name},
                                        {"cust_name", cust_name},
                                        {"regi_date", regi_date}})
        .value_or(emptyText());
}

QString Socket_Client_log::del_cust_grp_lst(const QString &user_id, const QString &grp_name, const QString &cust_name)
{
    return request("del_cust_grp_lst", {{"user_id", user_id}, {"grp_name", grp_name}, {"cust_name", cust_name}})
        .value_or(emptyText());
}

QString Socket_Client_log::setMemo_mst(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                                       const QString &memo_date, const QString &code_grp, const QString &code_valu,
                                       const QString &regi_date)
{
    return request("in_memo_mst",
                   {{"user_id", user_id},
                    {"tel_grp", tel_grp},
                    {"tel_no", tel_no},
                    {"memo_date", memo_date},
                    {"code_grp", code_grp},
                    {"code_valu", code_valu},
                    {"regi_date", regi_date}},
                   QuietErrors)
        .value_or(emptyText());
}

QString Socket_Client_log::upt_memo_mst(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                                        const QString &memo_date, const QString &regi_date)
{
    return request("upt_memo_mst", {{"user_id", user_id},
                                    {"tel_grp", tel_grp},
                                    {"tel_no", tel_no},
                                    {"memo_date", memo_date},
                                    {"regi_date", regi_date}})
        .value_or(emptyText());
}

QString Socket_Client_log::del_Memo_mst(const QString &user_id, const QString &tel_grp, const QString &tel_no,
                                        const QString &code_grp, const QString &code_valu)
{
    // Picks the memo by code group and value, not by the memo date that upt_memo_mst sends.
    return request("del_memo_mst", {{"user_id", user_id},
                                    {"tel_grp", tel_grp},
                                    {"tel_no", tel_no},
                                    {"code_grp", code_grp},
                                    {"code_valu", code_valu}})
        .value_or(emptyText());
}

QString Socket_Client_log::setCode_mst(const QString &code, const QString &code_valu, const QString &user_id,
                                       const QString &name, const QString &regi_date)
{
    // The fields go out in the order listed here, code first, while the other write-through
    // requests lead with user_id.
    return request("in_code_mst", {{"code", code},
                                   {"code_valu", code_valu},
                                   {"user_id", user_id},
                                   {"name", name},
                                   {"regi_date", regi_date}})
        .value_or(emptyText());
}

QString Socket_Client_log::del_code_mst(const QString &user_id, const QString &name)
{
    return request("del_code_mst", {{"user_id", user_id}, {"name", name}}).value_or(emptyText());
}
