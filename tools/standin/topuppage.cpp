/*
 * Serves a small HTTP site. handle routes by path and method: page renders a member's balance with
 * a top-up form, and topUp adds coins, writes the account back to the book, calls the Saved
 * callback and redirects back to the page. Each handler returns a Response value, which bytes()
 * turns into raw HTTP/1.1 text. The book is held by reference and not owned.
 */
#include "topuppage.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

// Title and content are inserted without escaping, so callers escape any user text first.
QByteArray html(const QString &title, const QString &content)
{
    return (QStringLiteral("<!DOCTYPE html><html lang=\"ko\"><head><meta charset=\"utf-8\"><title>") + title +
            QStringLiteral("</title><style>body{font-family:sans-serif;margin:16px;background:#f4fbe6}"
                           "h1{font-size:18px}p,label,select,button{font-size:14px}</style></head><body>") +
            content + QStringLiteral("</body></html>"))
        .toUtf8();
}

// Any status not listed maps to "Not Found", which fits 404, the only other status handle and its
// helpers return.
QString reason(int status)
{
    switch (status) {
    case 200:
        return QStringLiteral("OK");
    case 303:
        return QStringLiteral("See Other");
    case 400:
        return QStringLiteral("Bad Request");
    case 405:
        return QStringLiteral("Method Not Allowed");
    default:
        return QStringLiteral("Not Found");
    }
}

} // namespace

QByteArray TopUpPage::Response::bytes() const
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status).toLatin1() + "\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    // Only topUp's 303 redirect sets a location.
    if (!location.isEmpty()) {
        head += "Location: " + location + "\r\n";
    }
    // Content-Length counts body bytes, and "Connection: close" tells the client no further
    // request will be read on this socket.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    return head + body;
}

TopUpPage::TopUpPage(AccountBook &book, Log log, Saved saved)
    : m_book(book), m_log(std::move(log)), m_saved(std::move(saved))
{
}

TopUpPage::Response TopUpPage::handle(const QByteArray &method, const QByteArray &target, const QByteArray &body)
{
    // target holds path and query. The query serves GET, while POST reads its fields from body.
    const QUrl url(QString::fromLatin1(target));
    const QUrlQuery query(url);
    const QString path = url.path();
    m_log(QStringLiteral("web: ") + QString::fromLatin1(method) + QLatin1Char(' ') + path);
    // The top-up path accepts GET and POST, and every other path accepts GET only.
    if (path == pagePath()) {
        if (method == "POST") {
            const QUrlQuery form(QString::fromUtf8(body));
            // FullyDecoded turns percent escapes in the posted form back into characters.
            return topUp(form.queryItemValue(QStringLiteral("userid"), QUrl::FullyDecoded),
                         form.queryItemValue(QStringLiteral("amount"), QUrl::FullyDecoded));
        }
        if (method == "GET") {
            // added comes from topUp's redirect and holds a plain number, so no decoding option is
            // passed.
            const QString added = query.queryItemValue(QStringLiteral("added"));
            return page(query.queryItemValue(QStringLiteral("userid"), QUrl::FullyDecoded),
                        added.isEmpty() ? QString() : added + QStringLiteral(" 코인이 충전되었습니다."));
        }
        return {405, "text/plain; charset=utf-8", {}, "method not allowed\n"};
    }
    if (method != "GET") {
        return {405, "text/plain; charset=utf-8", {}, "method not allowed\n"};
    }
    if (path == QLatin1String("/main.asp") || path == QLatin1String("/")) {
        return {200,
                "text/html; charset=utf-8",
                {},
                html(QStringLiteral("Corvella"), QStringLiteral("<h1>Corvella 스탠드인 서비스</h1>"
                                                                "<p>실제 문자는 발송되지 않습니다.</p>"))};
    }
    if (path == QLatin1String("/update")) {
        return {200,
                "text/html; charset=utf-8",
                {},
                html(QStringLiteral("Corvella"), QStringLiteral("<h1>브라우저 업데이트</h1>"
                                                                "<p>스탠드인 서비스에는 업데이트가 없습니다.</p>"))};
    }
    return {404, "text/plain; charset=utf-8", {}, "not found\n"};
}

TopUpPage::Response TopUpPage::page(const QString &userid, const QString &note) const
{
    // An id not in the book gets a 404 page instead of a form.
    const std::optional<Account> a = m_book.account(userid);
    if (!a) {
        return {404,
                "text/html; charset=utf-8",
                {},
                html(QStringLiteral("Corvella 충전서비스"), QStringLiteral("<h1>Corvella 충전서비스</h1>"
                                                                           "<p>등록되지 않은 ID입니다.</p>"))};
    }
    // The id is escaped once and used both in the text and in the hidden form field.
    const QString id = userid.toHtmlEscaped();
    QString content = QStringLiteral("<h1>Corvella 충전서비스</h1><p>아이디: <b>%1</b></p>"
                                     "<p>현재 잔액: <b id=\"balance\">%2</b> 코인</p>")
                          .arg(id)
                          .arg(a->balance);
    // A note appears only after topUp's redirect has supplied added.
    if (!note.isEmpty()) {
        content += QStringLiteral("<p id=\"note\">") + note.toHtmlEscaped() + QStringLiteral("</p>");
    }
    // The form posts back to pagePath with the id in a hidden field, so handle routes the
    // submission to topUp.
    content += QStringLiteral("<form method=\"post\" action=\"%1\"><input type=\"hidden\" name=\"userid\" "
                              "value=\"%2\"><label>충전 금액 <select name=\"amount\">"
                              "<option>1000</option><option>5000</option><option selected>10000</option>"
                              "<option>30000</option></select></label> <button type=\"submit\">충전하기</button>"
                              "</form><p>충전 후 창을 닫으면 잔액이 갱신됩니다.</p>")
                   .arg(pagePath(), id);
    return {200, "text/html; charset=utf-8", {}, html(QStringLiteral("Corvella 충전서비스"), content)};
}

TopUpPage::Response TopUpPage::topUp(const QString &userid, const QString &amountText)
{
    // This is a copy of the account; it is changed and then written back with updateAccount.
    std::optional<Account> a = m_book.account(userid);
    bool ok = false;
    const qint64 amount = amountText.toLongLong(&ok);
    // Unknown ids, non-numbers, zero or negative amounts and anything above kMaxAmount all get the
    // same 400. For example "abc" fails toLongLong, "0" fails amount <= 0, and "1000001" exceeds
    // the maximum.
    if (!a || !ok || amount <= 0 || amount > kMaxAmount) {
        return {400,
                "text/html; charset=utf-8",
                {},
                html(QStringLiteral("Corvella 충전서비스"), QStringLiteral("<h1>Corvella 충전서비스</h1>"
                                                                           "<p>충전할 수 없습니다.</p>"))};
    }
    // For example, a balance of 2500 topped up by 10000 becomes 12500.
    a->balance += amount;
    m_book.updateAccount(*a);
    // Save runs after updateAccount, so what is stored already holds the new balance.
    m_saved();
    m_log(QStringLiteral("web: %1 topped up by %2, balance now %3").arg(a->id).arg(amount).arg(a->balance));
    QUrl back;
    back.setPath(pagePath());
    // Redirecting to a GET keeps a reload from posting twice. For userid "abc" and amount 5000 the
    // target is the page path with ?userid=abc&added=5000, and that GET shows the added note.
    back.setQuery(QUrlQuery{{QStringLiteral("userid"), userid}, {QStringLiteral("added"), QString::number(amount)}});
    // A redirect carries only the Location header and an empty body.
    return {303, "text/html; charset=utf-8", back.toEncoded(), {}};
}
