/*
 * Turns each client request into the reply text the account server gives. A request is a query
 * string of key=value pairs joined by '&'. answer() parses the fields once, logs the command and
 * dispatches on the cmd value. Member commands read or change Accounts in the shared AccountBook.
 * check_regi_date and the download commands read one user's synchronised rows. Any other command
 * goes to writeThrough, which adds, changes or removes rows. A command that succeeds in changing
 * the book calls save() straight away; a failed write is only logged and does not alter the reply.
 */
#include "accountprotocol.h"

#include <QDateTime>
#include <QStringList>

namespace {

using Table = AccountBook::Table;

// The summary keys of each table, in flag order: latest registration, row count.
const char *const kSummaryKeys[AccountBook::TableCount][2] = {{"grp_mst", "grp_count"},
                                                              {"cust_mst", "cust_count"},
                                                              {"cust_grp_lst", "cust_lst_count"},
                                                              {"memo_mst", "memo_count"},
                                                              {"code_mst", "code_count"}};

// The code value in_code_mst requires before it stores a kind row; with any other code the command
// adds nothing and replies "n".
const QString kKindGroup = QStringLiteral("100");

// Splits on '&', then at the first '=' of each pair, so a value may itself contain '='. A pair
// without '=' keeps its whole text as the key and a null value. A later duplicate key replaces the
// earlier one. Nothing is percent-decoded, so values arrive exactly as sent. For example,
// "cmd=member_id&id=demo&x" gives cmd "member_id", id "demo" and x null.
QHash<QString, QString> fieldsOf(const QString &request)
{
    QHash<QString, QString> values;
    for (const QString &pair : request.split(QLatin1Char('&'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        values.insert(pair.left(eq), eq < 0 ? QString() : pair.mid(eq + 1));
    }
    return values;
}

// The reply writeThrough gives: "y" when the book changed, "n" when it did not.
QString yesNo(bool yes)
{
    return yes ? QStringLiteral("y") : QStringLiteral("n");
}

// The latest registration time of the rows and their number, as the summary gives them.
std::pair<QString, QString> summaryOf(const QList<QStringList> &rows, int dateField)
{
    // The dates are compared as text, so the greatest string counts as the latest. A row too short
    // to have the date field gives an empty value, which never wins over a non-empty one.
    QString latest;
    for (const QStringList &row : rows) {
        latest = qMax(latest, row.value(dateField));
    }
    // A table without rows gives "empty" and "0", the words the client must send back for that
    // table to count as unchanged in flags(). Three rows dated A < B < C give {C, "3"}.
    return {rows.isEmpty() ? QStringLiteral("empty") : latest, QString::number(rows.size())};
}

} // namespace

// Only a reference to the book is kept, so the book must outlive the protocol.
AccountProtocol::AccountProtocol(AccountBook &book, Log log) : m_book(book), m_log(std::move(log))
{
}

// Commands not matched here or in the download map fall through to writeThrough, which replies
// with an empty string to ones it does not know. Only update_charge and exit return nullopt, which
// makes the connection close without a reply.
std::optional<QString> AccountProtocol::answer(const QString &request)
{
    const Fields q = fieldsOf(request);
    const QString cmd = q.value(QStringLiteral("cmd"));
    // Only the command name is logged; the other fields, which can carry passwords, are not.
    m_log(QStringLiteral("account: ") + cmd);

    if (cmd == QLatin1String("version_check")) {
        return releaseDate();
    }
    if (cmd == QLatin1String("member_login")) {
        return login(q);
    }
    if (cmd == QLatin1String("member_id")) {
        // Looks up the ID exactly as sent, untrimmed, unlike member_login.
        return m_book.account(q.value(QStringLiteral("id"))) ? QStringLiteral("y") : QStringLiteral("n");
    }
    if (cmd == QLatin1String("member_reg")) {
        return registerMember(q);
    }
    if (cmd == QLatin1String("member_modify")) {
        return modifyMember(q);
    }
    if (cmd == QLatin1String("member_name")) {
        const std::optional<Account> a = m_book.account(q.value(QStringLiteral("id")));
        // Replies with the name and resident number joined by a comma, or with an empty string
        // when there is no such ID.
        return a ? a->name + QLatin1Char(',') + a->resident : QString();
    }
    if (cmd == QLatin1String("member_hint")) {
        // The hint is given only when the ID, name and resident number ("jumin") all match through
        // member(); otherwise the reply is empty.
        const std::optional<Account> a = member(q);
        return a ? a->hint : QString();
    }
    if (cmd == QLatin1String("member_answer")) {
        // Looks the member up by resident number and hint, with the matching rule left to
        // AccountBook. The reply is "answer,password", or empty when nothing matches.
        const std::optional<Account> a =
            m_book.accountByResident(q.value(QStringLiteral("jumin")), q.value(QStringLiteral("hint")));
        return a ? a->answer + QLatin1Char(',') + a->passwd : QString();
    }
    if (cmd == QLatin1String("member_phone")) {
        // The reply splits the stored phone after its first three characters. A phone "abcdefgh"
        // with balance 30 gives "abc,defgh,30,<password>".
        const std::optional<Account> a = member(q);
        if (!a) {
            return QStringLiteral("n");
        }
        return QStringList{a->phone.left(3), a->phone.mid(3), QString::number(a->balance), a->passwd}.join(
            QLatin1Char(','));
    }
    if (cmd == QLatin1String("price")) {
        return price();
    }
    if (cmd == QLatin1String("charge")) {
        // The number is rebuilt by concatenating the two fields, which is the no-separator form
        // Account::phone keeps.
        const std::optional<Account> a =
            m_book.accountByPhone(q.value(QStringLiteral("tel_grp")) + q.value(QStringLiteral("tel_no")));
        return a ? QString::number(a->balance) : QString();
    }
    if (cmd == QLatin1String("update_charge")) {
        // No reply is sent; setBalance logs whether the balance changed.
        setBalance(q);
        return std::nullopt;
    }
    if (cmd == QLatin1String("notice")) {
        return QStringLiteral("Corvella 스탠드인 서비스입니다.&실제 문자는 발송되지 않습니다.");
    }
    if (cmd == QLatin1String("exit")) {
        return std::nullopt;
    }
    if (cmd == QLatin1String("check_regi_date")) {
        return flags(q);
    }
    // Built once, on the first call. Maps each download command to the table whose rows download()
    // returns.
    static const QHash<QString, Table> downloads = {{QStringLiteral("g_regi_date"), AccountBook::Groups},
                                                    {QStringLiteral("cu_regi_date"), AccountBook::Customers},
                                                    {QStringLiteral("cust_mst_lst_date"), AccountBook::Memberships},
                                                    {QStringLiteral("memo_mst_down"), AccountBook::Anniversaries},
                                                    {QStringLiteral("code_mst_down"), AccountBook::Kinds}};
    if (downloads.contains(cmd)) {
        return download(downloads.value(cmd), q);
    }
    // Anything left is a write command or an unknown one; writeThrough tells the two apart.
    return writeThrough(cmd, q);
}

// The ID is trimmed before lookup, but the password must match exactly. On success the reply is
// nine '&'-joined fields: "yes", phone, "-", name, email, balance, "-", the current local time and
// the price.
QString AccountProtocol::login(const Fields &q) const
{
    const std::optional<Account> a = m_book.account(q.value(QStringLiteral("id")).trimmed());
    if (!a || a->passwd != q.value(QStringLiteral("passwd"))) {
        return QStringLiteral("no");
    }
    // Local time of the service host, not UTC.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QStringList{QStringLiteral("yes"),
                       a->phone,
                       QStringLiteral("-"),
                       a->name,
                       a->email,
                       QString::number(a->balance),
                       QStringLiteral("-"),
                       now,
                       price()}
        .join(QLatin1Char('&'));
}

// Copies the request's fields into a fresh Account whose balance starts at 0. It refuses with "n"
// when the ID or password is empty, when the phone is shorter than 4 characters, or when
// addAccount finds the ID or number taken. The file is saved only after the book has accepted the
// member.
QString AccountProtocol::registerMember(const Fields &q)
{
    Account a;
    a.id = q.value(QStringLiteral("id"));
    a.passwd = q.value(QStringLiteral("passwd"));
    a.name = q.value(QStringLiteral("name"));
    a.email = q.value(QStringLiteral("e_mail"));
    a.resident = q.value(QStringLiteral("resident_num"));
    a.phone = q.value(QStringLiteral("phone"));
    a.sex = q.value(QStringLiteral("sex"));
    a.hint = q.value(QStringLiteral("passwd_hint"));
    a.answer = q.value(QStringLiteral("answer"));
    // A phone of at least 4 characters keeps at least one character after the three-character
    // prefix that member_phone splits off.
    if (a.id.isEmpty() || a.passwd.isEmpty() || a.phone.size() < 4 || !m_book.addAccount(a)) {
        return QStringLiteral("n");
    }
    m_log(QStringLiteral("account: registered member %1").arg(a.id));
    save();
    return QStringLiteral("y");
}

// The member must prove identity by name and resident number. The ID, name, resident number and
// balance stay as stored. The other six fields are replaced by the request's values, so an absent
// e_mail, sex, hint or answer becomes empty.
QString AccountProtocol::modifyMember(const Fields &q)
{
    std::optional<Account> a = m_book.account(q.value(QStringLiteral("id")));
    if (!a || a->name != q.value(QStringLiteral("name")) || a->resident != q.value(QStringLiteral("resident_num"))) {
        return QStringLiteral("n");
    }
    a->passwd = q.value(QStringLiteral("passwd"));
    a->email = q.value(QStringLiteral("e_mail"));
    a->phone = q.value(QStringLiteral("phone"));
    a->sex = q.value(QStringLiteral("sex"));
    a->hint = q.value(QStringLiteral("passwd_hint"));
    a->answer = q.value(QStringLiteral("answer"));
    // updateAccount also refuses when the new number already belongs to another member, so the
    // number stays unique.
    if (a->passwd.isEmpty() || a->phone.size() < 4 || !m_book.updateAccount(*a)) {
        return QStringLiteral("n");
    }
    m_log(QStringLiteral("account: changed member %1").arg(a->id));
    save();
    return QStringLiteral("y");
}

// The member whose ID, name and resident number all match.
std::optional<Account> AccountProtocol::member(const Fields &q) const
{
    const std::optional<Account> a = m_book.account(q.value(QStringLiteral("id")));
    // The resident number arrives under the key "jumin" here, while member_reg and member_modify
    // send "resident_num".
    if (a && a->name == q.value(QStringLiteral("name")) && a->resident == q.value(QStringLiteral("jumin"))) {
        return a;
    }
    return std::nullopt;
}

// The charge value replaces the stored balance; it is not added to it. For example, charge=500
// leaves a balance of 500 whatever it was before. A missing member, a value that is not an
// integer, or a negative value leaves the book untouched.
void AccountProtocol::setBalance(const Fields &q)
{
    std::optional<Account> a =
        m_book.accountByPhone(q.value(QStringLiteral("tel_grp")) + q.value(QStringLiteral("tel_no")));
    bool ok = false;
    const qint64 balance = q.value(QStringLiteral("charge")).toLongLong(&ok);
    if (!a || !ok || balance < 0) {
        m_log(QStringLiteral("account: balance not changed"));
        return;
    }
    a->balance = balance;
    m_book.updateAccount(*a);
    m_log(QStringLiteral("account: balance of %1 now %2").arg(a->id).arg(balance));
    save();
}

// One flag per table: "d" when the client's latest registration or row count
// differs from the service's copy, so the client replaces that table.
QString AccountProtocol::flags(const Fields &q) const
{
    const QString user = q.value(QStringLiteral("user_id"));
    QString flags;
    for (int t = 0; t < AccountBook::TableCount; ++t) {
        const auto table = Table(t);
        // Each table is summarised over only this user's rows, using that table's own date column.
        const auto [latest, count] = summaryOf(m_book.rows(table, user), AccountBook::dateField(table));
        // Both the client's latest date and its row count must equal the service's summary. For
        // example, grp_mst=empty&grp_count=0 matches a user who has no groups, and gives 'n'.
        const bool same =
            q.value(QLatin1String(kSummaryKeys[t][0])) == latest && q.value(QLatin1String(kSummaryKeys[t][1])) == count;
        flags += same ? QLatin1Char('n') : QLatin1Char('d');
    }
    // One character per table in enum order, so five characters in all. For example, "ndnnn" means
    // only the customers differ.
    return flags;
}

// With since "all", every row of the user is returned. Otherwise only rows whose date sorts
// strictly after since, as text, are returned. Each row's fields are joined by '=' and the rows by
// '&'. The row {"g1","demo","desc","T2"} becomes "g1=demo=desc=T2". With no rows the reply is
// empty.
QString AccountProtocol::download(Table table, const Fields &q) const
{
    const QString since = q.value(QStringLiteral("regi_date"));
    QStringList records;
    for (const QStringList &row : m_book.rows(table, q.value(QStringLiteral("user_id")))) {
        if (since == QLatin1String("all") || row.value(AccountBook::dateField(table)) > since) {
            records << row.join(QLatin1Char('='));
        }
    }
    return records.join(QLatin1Char('&'));
}

// The rows built here fix each table's columns. Groups: name, user, description, date. Customers:
// user, tel_grp, tel_no, name, date. Memberships: user, tel_grp, tel_no, group, customer name,
// date. Anniversaries: user, tel_grp, tel_no, memo_date, code_grp, code_valu, date, booked flag.
// Kinds: code, code_valu, user, name, date. The indexes in the lambdas below, and AccountBook's
// userField and dateField, must match these columns.
QString AccountProtocol::writeThrough(const QString &cmd, const Fields &q)
{
    // A key missing from the request gives a null string, so an absent field is stored or compared
    // as empty.
    const auto v = [&q](const char *key) { return q.value(QLatin1String(key)); };
    const QString user = v("user_id");
    // Columns 1 and 2 hold tel_grp and tel_no only in Customers, Memberships and Anniversaries,
    // and sameNumber is used only on those tables.
    const auto sameNumber = [&](const QStringList &row) { return row[1] == v("tel_grp") && row[2] == v("tel_no"); };
    bool done = false;
    if (cmd == QLatin1String("in_grp_mst")) {
        done = m_book.addRow(AccountBook::Groups, {v("grp_name"), user, v("grp_desc"), v("regi_date")});
    } else if (cmd == QLatin1String("del_grp_mst")) {
        // Whether the command succeeded depends only on the group row. The memberships naming the
        // group (column 3) are dropped as well, even when no group row matched.
        done = m_book.removeRows(AccountBook::Groups, user,
                                 [&](const QStringList &row) { return row[0] == v("grp_name"); }) > 0;
        m_book.removeRows(AccountBook::Memberships, user,
                          [&](const QStringList &row) { return row[3] == v("grp_name"); });
    } else if (cmd == QLatin1String("in_cust_mst") || cmd == QLatin1String("in_cust_mst2")) {
        // Both command names add a customer the same way.
        done = m_book.addRow(AccountBook::Customers, {user, v("tel_grp"), v("tel_no"), v("cust_name"), v("regi_date")});
    } else if (cmd == QLatin1String("upt_cust_mst2")) {
        // Every one of the user's customer rows with this number gets the new name and date.
        done = m_book.changeRows(AccountBook::Customers, user, sameNumber, [&](QStringList &row) {
            row[3] = v("cust_name");
            row[4] = v("regi_date");
        }) > 0;
    } else if (cmd == QLatin1String("del_cust_mst")) {
        // Removing a customer also removes its memberships and anniversaries with the same number,
        // so none are left behind.
        done = m_book.removeRows(AccountBook::Customers, user, sameNumber) > 0;
        m_book.removeRows(AccountBook::Memberships, user, sameNumber);
        m_book.removeRows(AccountBook::Anniversaries, user, sameNumber);
    } else if (cmd == QLatin1String("in_cust_grp_lst")) {
        done = m_book.addRow(AccountBook::Memberships,
                             {user, v("tel_grp"), v("tel_no"), v("grp_name"), v("cust_name"), v("regi_date")});
    } else if (cmd == QLatin1String("upt_cust_grp_lst")) {
        done = m_book.changeRows(AccountBook::Memberships, user, sameNumber, [&](QStringList &row) {
            row[3] = v("grp_name");
            row[4] = v("cust_name");
            row[5] = v("regi_date");
        }) > 0;
    } else if (cmd == QLatin1String("del_cust_grp_lst")) {
        // A membership is removed by group and customer name, not by number.
        done = m_book.removeRows(AccountBook::Memberships, user, [&](const QStringList &row) {
            return row[3] == v("grp_name") && row[4] == v("cust_name");
        }) > 0;
    } else if (cmd == QLatin1String("in_memo_mst")) {
        // A new anniversary starts unbooked ("f"); upt_memo_mst sets the flag to "t".
        done =
            m_book.addRow(AccountBook::Anniversaries, {user, v("tel_grp"), v("tel_no"), v("memo_date"), v("code_grp"),
                                                       v("code_valu"), v("regi_date"), QStringLiteral("f")});
    } else if (cmd == QLatin1String("upt_memo_mst")) {
        // Every kind on that date is booked and takes the time sent, as the client's own
        // copy does, so the next sign-in finds both copies alike.
        done = m_book.changeRows(
                   AccountBook::Anniversaries, user,
                   [&](const QStringList &row) { return sameNumber(row) && row[3] == v("memo_date"); },
                   [&](QStringList &row) {
                       // The date column is 6 here, not 4 as in Customers.
                       row[6] = v("regi_date");
                       row[7] = QStringLiteral("t");
                   }) > 0;
    } else if (cmd == QLatin1String("del_memo_mst")) {
        // Removes the kind on every date for that number, not just one date.
        done = m_book.removeRows(AccountBook::Anniversaries, user, [&](const QStringList &row) {
            return sameNumber(row) && row[4] == v("code_grp") && row[5] == v("code_valu");
        }) > 0;
    } else if (cmd == QLatin1String("in_code_mst")) {
        // Only the anniversary kinds are the subscriber's synchronised codes.
        done = v("code") == kKindGroup &&
               m_book.addRow(AccountBook::Kinds, {v("code"), v("code_valu"), user, v("name"), v("regi_date")});
    } else if (cmd == QLatin1String("del_code_mst")) {
        // A kind is removed by its name in column 3, whatever its code.
        done = m_book.removeRows(AccountBook::Kinds, user,
                                 [&](const QStringList &row) { return row[3] == v("name"); }) > 0;
    } else {
        // An unknown command leaves the book untouched and gets an empty reply.
        m_log(QStringLiteral("account: unknown command"));
        return QString();
    }
    // Nothing is written when nothing changed.
    if (done) {
        save();
    }
    return yesNo(done);
}

// A failed write is only logged, with the path and reason. The change stays in memory and the
// command's reply is not altered.
void AccountProtocol::save()
{
    QString why;
    if (!m_book.save(&why)) {
        m_log(QStringLiteral("account: cannot write %1: %2").arg(m_book.filePath(), why));
    }
}
