#pragma once

#include "accountbook.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// The account server's side of every command the client sends: one request text
// in, one reply text out (nullopt: the server closes without a reply, as for
// "update_charge" and "exit"). Changes are written to the book's file at once.
class AccountProtocol
{
public:
    using Log = std::function<void(const QString &line)>;

    AccountProtocol(AccountBook &book, Log log);

    std::optional<QString> answer(const QString &request);

    // The release date the service announces (YYMMDD), that of the schema's release.
    static QString releaseDate() { return QStringLiteral("261201"); }
    static QString price() { return QStringLiteral("20"); }

private:
    using Fields = QHash<QString, QString>;

    QString login(const Fields &q) const;
    QString registerMember(const Fields &q);
    QString modifyMember(const Fields &q);
    std::optional<Account> member(const Fields &q) const;
    QString flags(const Fields &q) const;
    QString download(AccountBook::Table table, const Fields &q) const;
    QString writeThrough(const QString &cmd, const Fields &q);
    void setBalance(const Fields &q);
    void save();

    AccountBook &m_book;
    Log m_log;
};
