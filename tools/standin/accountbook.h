#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A member of the stand-in service.
struct Account
{
    QString id;
    QString passwd;
    QString name;
    QString email;
    QString resident; // 13 digits, no separator
    QString phone;    // carrier prefix and rest, no separator
    QString sex;
    QString hint;
    QString answer;
    qint64 balance = 0;
};

// Everything the stand-in service knows: its members and each member's synchronised
// tables, kept in one JSON file so that it stays the same from run to run. Rows are
// held as the download records carry them (fields in record order). Not thread-safe:
// one service thread owns it.
class AccountBook
{
public:
    // The synchronised tables, in the order of the sign-in flags.
    enum Table { Groups, Customers, Memberships, Anniversaries, Kinds, TableCount };

    // Reads the file when it exists; otherwise starts with the demo subscriber.
    // An empty path keeps everything in memory.
    explicit AccountBook(const QString &filePath);

    // $XDG_DATA_HOME/corvella/standin.json
    static QString defaultFilePath();
    static Account demoAccount();

    QString filePath() const { return m_filePath; }
    // False when the file could not be read (the book then starts afresh).
    bool loaded() const { return m_loaded; }

    std::optional<Account> account(const QString &id) const;
    std::optional<Account> accountByPhone(const QString &phone) const;
    std::optional<Account> accountByResident(const QString &resident, const QString &hint) const;
    // False when the ID or the mobile number is taken.
    bool addAccount(const Account &account);
    // Replaces the member with the same ID; false when there is none, or when the
    // new number belongs to another member.
    bool updateAccount(const Account &account);

    QList<QStringList> rows(Table table, const QString &user) const;
    // Adds the row unless one with the same key exists; false then.
    bool addRow(Table table, const QStringList &row);
    // Removes the user's rows for which the predicate holds; the number removed.
    int removeRows(Table table, const QString &user, const std::function<bool(const QStringList &)> &match);
    // Applies change to the user's rows for which the predicate holds; the number changed.
    int changeRows(Table table, const QString &user, const std::function<bool(const QStringList &)> &match,
                   const std::function<void(QStringList &)> &change);

    // The position of user_id and regi_date in a table's rows.
    static int userField(Table table);
    static int dateField(Table table);

    // Writes the file atomically; false (and the reason) when it cannot be written.
    bool save(QString *why = nullptr) const;

private:
    bool load();
    // The fields that identify a row of the table (besides the user).
    static QList<int> keyFields(Table table);

    QString m_filePath;
    bool m_loaded = false;
    QList<Account> m_accounts;
    QList<QStringList> m_tables[TableCount];
};
