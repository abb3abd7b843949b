#pragma once

#include "accountbook.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The service's small web site: the top-up page, where a member adds coins to the
// balance, and plain home and update pages.
class TopUpPage
{
public:
    using Log = std::function<void(const QString &line)>;
    // Called after the book changed, to keep it on disk.
    using Saved = std::function<void()>;

    struct Response
    {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray location; // for a redirect
        QByteArray body;

        // The whole HTTP/1.1 response; the connection closes after it.
        QByteArray bytes() const;
    };

    static QString pagePath() { return QStringLiteral("/corvella_teledit/cashframe.asp"); }
    // The largest amount one top-up adds.
    static constexpr qint64 kMaxAmount = 1000000;

    TopUpPage(AccountBook &book, Log log, Saved saved);

    // method, target (path and query) and the form body of a POST.
    Response handle(const QByteArray &method, const QByteArray &target, const QByteArray &body);

private:
    Response page(const QString &userid, const QString &note) const;
    Response topUp(const QString &userid, const QString &amount);

    AccountBook &m_book;
    Log m_log;
    Saved m_saved;
};
