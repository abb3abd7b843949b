#include "accountbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// These names are indexed by Table value and serve as the keys of the JSON tables object.
const char *const kTableNames[AccountBook::TableCount] = {"grp_mst", "cust_mst", "cust_grp_lst", "memo_mst",
                                                          "code_mst"};

QJsonObject toJson(const Account &a)
{
    // The balance is written as a string and read back with toLongLong.
    return {{QStringLiteral("id"), a.id},
            {QStringLiteral("passwd"), a.passwd},
            {QStringLiteral("name"), a.name},
            {QStringLiteral("email"), a.email},
            {QStringLiteral("resident"), a.resident},
            {QStringLiteral("phone"), a.phone},
            {QStringLiteral("sex"), a.sex},
            {QStringLiteral("hint"), a.hint},
            {QStringLiteral("answer"), a.answer},
            {QStringLiteral("balance"), QString::number(a.balance)}};
}

Account fromJson(const QJsonObject &o)
{
    Account a;
    // Missing keys become empty strings.
    a.id = o.value(QStringLiteral("id")).toString();
    a.passwd = o.value(QStringLiteral("passwd")).toString();
    a.name = o.value(QStringLiteral("name")).toString();
    a.email = o.value(QStringLiteral("email")).toString();
    a.resident = o.value(QStringLiteral("resident")).toString();
    a.phone = o.value(QStringLiteral("phone")).toString();
    a.sex = o.value(QStringLiteral("sex")).toString();
    a.hint = o.value(QStringLiteral("hint")).toString();
    a.answer = o.value(QStringLiteral("answer")).toString();
    // A missing or non-numeric balance reads as 0.
    a.balance = o.value(QStringLiteral("balance")).toString().toLongLong();
    return a;
}

} // namespace

AccountBook::AccountBook(const QString &filePath) : m_filePath(filePath)
{
    // Short-circuiting means load is tried only for a non-empty path to an existing file.
    m_loaded = !m_filePath.isEmpty() && QFileInfo::exists(m_filePath) && load();
    if (!m_loaded) {
        m_accounts = {demoAccount()};
    }
}

QString AccountBook::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/corvella/standin.json");
}

Account AccountBook::demoAccount()
{
    Account demo;
    demo.id = QStringLiteral("demo");
    demo.passwd = QStringLiteral("demo1234");
    demo.name = QStringLiteral("홍길동");
    demo.email = QStringLiteral("demo@example.com");
    demo.resident = QStringLiteral("8001011234560");
    demo.phone = QStringLiteral("0111234567");
    demo.sex = QStringLiteral("남");
    demo.hint = QStringLiteral("좋아하는 색은?");
    demo.answer = QStringLiteral("파랑");
    demo.balance = 10000;
    return demo;
}

std::optional<Account> AccountBook::account(const QString &id) const
{
    for (const Account &a : m_accounts) {
        if (a.id == id) {
            return a;
        }
    }
    return std::nullopt;
}

std::optional<Account> AccountBook::accountByPhone(const QString &phone) const
{
    for (const Account &a : m_accounts) {
        if (a.phone == phone) {
            return a;
        }
    }
    return std::nullopt;
}

std::optional<Account> AccountBook::accountByResident(const QString &resident, const QString &hint) const
{
    for (const Account &a : m_accounts) {
        // Both the resident number and the hint must match.
        if (a.resident == resident && a.hint == hint) {
            return a;
        }
    }
    return std::nullopt;
}

bool AccountBook::addAccount(const Account &account)
{
    // A duplicate id or phone is refused. Two accounts with an empty phone also collide, because
    // the empty phone is matched like any other.
    if (this->account(account.id) || accountByPhone(account.phone)) {
        return false;
    }
    m_accounts << account;
    return true;
}

bool AccountBook::updateAccount(const Account &account)
{
    // Refused when the phone belongs to another id. An unknown id also returns false, and nothing
    // is added in that case.
    const std::optional<Account> holder = accountByPhone(account.phone);
    if (holder && holder->id != account.id) {
        return false;
    }
    for (Account &a : m_accounts) {
        if (a.id == account.id) {
            a = account;
            return true;
        }
    }
    return false;
}

// Index of the owning user's field in a row: 1 for Groups, 2 for Kinds, and 0 for every other
// table.
int AccountBook::userField(Table table)
{
    switch (table) {
    case Groups:
        return 1;
    case Kinds:
        return 2;
    default:
        return 0;
    }
}

int AccountBook::dateField(Table table)
{
    // Index of each table's date field, listed in Table order.
    static const int fields[TableCount] = {3, 4, 5, 6, 4};
    return fields[table];
}

// Fields that, together with the user field, identify a row; for example, a Customers row is
// compared on fields 0, 1 and 2.
QList<int> AccountBook::keyFields(Table table)
{
    switch (table) {
    case Groups:
        return {0};
    case Customers:
        return {1, 2};
    case Memberships:
        return {1, 2, 3};
    case Anniversaries:
        return {1, 2, 3, 4, 5};
    default:
        return {0, 1};
    }
}

QList<QStringList> AccountBook::rows(Table table, const QString &user) const
{
    QList<QStringList> found;
    for (const QStringList &row : m_tables[table]) {
        // value() gives an empty string past the end, so a row too short to hold a user field
        // matches the empty user.
        if (row.value(userField(table)) == user) {
            found << row;
        }
    }
    return found;
}

bool AccountBook::addRow(Table table, const QStringList &row)
{
    const int user = userField(table);
    for (const QStringList &existing : std::as_const(m_tables[table])) {
        // Two rows count as duplicates only when the user and every key field are equal.
        bool same = existing.value(user) == row.value(user);
        for (int field : keyFields(table)) {
            same = same && existing.value(field) == row.value(field);
        }
        if (same) {
            return false;
        }
    }
    m_tables[table] << row;
    return true;
}

int AccountBook::removeRows(Table table, const QString &user, const std::function<bool(const QStringList &)> &match)
{
    // removeIf returns the removed count as qsizetype, narrowed here to int.
    return int(m_tables[table].removeIf(
        [&](const QStringList &row) { return row.value(userField(table)) == user && match(row); }));
}

int AccountBook::changeRows(Table table, const QString &user, const std::function<bool(const QStringList &)> &match,
                            const std::function<void(QStringList &)> &change)
{
    int changed = 0;
    // Rows are edited in place through the non-const reference.
    for (QStringList &row : m_tables[table]) {
        if (row.value(userField(table)) == user && match(row)) {
            change(row);
            ++changed;
        }
    }
    return changed;
}

// Appends to the current lists, which are empty only on the constructor's call. Rows that are not
// arrays give empty field lists, and non-string fields become empty strings.
bool AccountBook::load()
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject()) {
        return false;
    }
    const QJsonObject root = doc.object();
    for (const QJsonValue &value : root.value(QStringLiteral("accounts")).toArray()) {
        m_accounts << fromJson(value.toObject());
    }
    const QJsonObject tables = root.value(QStringLiteral("tables")).toObject();
    for (int t = 0; t < TableCount; ++t) {
        for (const QJsonValue &row : tables.value(QLatin1String(kTableNames[t])).toArray()) {
            QStringList fields;
            for (const QJsonValue &field : row.toArray()) {
                fields << field.toString();
            }
            m_tables[t] << fields;
        }
    }
    // Success requires at least one account, whatever the tables held.
    return !m_accounts.isEmpty();
}

bool AccountBook::save(QString *why) const
{
    // A book without a path writes nothing and still reports success.
    if (m_filePath.isEmpty()) {
        return true;
    }
    QJsonArray accounts;
    for (const Account &a : m_accounts) {
        accounts << toJson(a);
    }
    QJsonObject tables;
    for (int t = 0; t < TableCount; ++t) {
        QJsonArray rows;
        for (const QStringList &row : m_tables[t]) {
            rows << QJsonArray::fromStringList(row);
        }
        tables.insert(QLatin1String(kTableNames[t]), rows);
    }
    const QJsonObject root{{QStringLiteral("accounts"), accounts}, {QStringLiteral("tables"), tables}};
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file in place.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit()) {
        // On failure, the caller's string receives the file's error text when a pointer is given.
        if (why) {
            *why = file.errorString();
        }
        return false;
    }
    // It holds the members' passwords, which the recovery commands must give back.
    QFile::setPermissions(m_filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
