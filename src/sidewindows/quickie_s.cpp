/*
 * Hosts the service's top-up page in a modal dialog and reads the balance again when the dialog
 * closes. The constructor asks the browser host for a view. If none comes, it offers a browser
 * update and stops, so open() sees no browser and never shows the dialog. Otherwise the page for
 * the signed-in user's ID is loaded, and the dialog's finished signal triggers the balance query.
 */
#include "quickie_s.h"

#include "browserhost.h"
#include "corvella.h"
#include "fonts.h"
#include "seams.h"
#include "settings.h"
#include "socket_client_log.h"
#include "trace.h"
#include "user.h"

#include <QUrlQuery>
#include <QVBoxLayout>

#include <memory>

QuickIE_s::QuickIE_s()
{
    setObjectName(QStringLiteral("QuickIE_s"));
    setWindowTitle(QStringLiteral("Corvella 충전서비스"));
    useInterfaceFont(this);
    setModal(true);
    setFixedSize(360, 510);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const BrowserHost::Created created = BrowserHost::instance().create(this);
    if (!created.view) {
        offerUpdate(created.reason);
        return;
    }
    m_browser = created.view;
    m_browser->setObjectName(QStringLiteral("browser"));
    layout->addWidget(m_browser);
    BrowserHost::instance().navigate(m_browser, pageUrl());
    connect(this, &QDialog::finished, this, &QuickIE_s::windowClosed);
}

void QuickIE_s::offerUpdate(const QString &reason)
{
    Trace::error(QStringLiteral("브라우저를 만들 수 없습니다: ") + reason);
    if (MessageBoxes::instance().ask(nullptr, QStringLiteral("알림"),
                                     QStringLiteral("충전서비스를 위해 웹 브라우저를 업데이트 하시겠습니까?"))) {
        ProgramLauncher::openOrTell(nullptr, QUrl(Settings::webUpdateUrl()));
    }
}

void QuickIE_s::setParent_(Corvella *window)
{
    m_window = window;
}

QUrl QuickIE_s::pageUrl()
{
    QUrl url(Settings::webBaseUrl());
    QString path = url.path();
    // Trailing slashes are stripped, so a base path "/base//" still yields
    // "/base/corvella_teledit/cashframe.asp" with a single slash.
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    url.setPath(path + QStringLiteral("/corvella_teledit/cashframe.asp"));
    // Every byte but the unreserved ones is escaped, so "+", "&", "=" or "%" in an ID
    // cannot change what the page reads.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("userid"), QString::fromLatin1(QUrl::toPercentEncoding(User::userid)));
    url.setQuery(query);
    return url;
}

void QuickIE_s::open(Corvella &window)
{
    // The dialog is owned here and destroyed when exec returns, after finished has already run
    // windowClosed.
    const auto dialog = std::make_unique<QuickIE_s>();
    if (!dialog->hasBrowser()) {
        return;
    }
    dialog->setParent_(&window);
    dialog->exec();
}

void QuickIE_s::setVisible(bool visible)
{
    if (visible) {
        move(500, 120);
    }
    QDialog::setVisible(visible);
}

void QuickIE_s::windowClosed()
{
    const QString phone = User::user_telphone;
    // The first three characters go as the prefix and everything from the fourth on as the rest,
    // so "0111234567" gives "011" and "1234567".
    const QString reply = Socket_Client_log().getCharge(phone.left(3), phone.mid(3));
    Trace::line(QStringLiteral("ie") + reply);
    if (m_window) {
        m_window->setBalance(reply);
    }
}
