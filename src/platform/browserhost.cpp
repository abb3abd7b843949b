/*
 * Holds the one active browser host in a function-local static; a fallback host that creates no
 * view and gives a reason stands in until one is installed.
 */
#include "browserhost.h"

#include <QUrl>

namespace {

class NoBrowser final : public BrowserHost
{
public:
    Created create(QWidget *) override { return {nullptr, QStringLiteral("브라우저가 설치되지 않았습니다")}; }
    void navigate(QWidget *, const QUrl &) override {}
};

BrowserHost *none()
{
    static NoBrowser instance;
    return &instance;
}

BrowserHost *&active()
{
    static BrowserHost *current = none();
    return current;
}

} // namespace

BrowserHost &BrowserHost::instance()
{
    return *active();
}

void BrowserHost::setInstance(BrowserHost *host)
{
    // Null restores the fallback, so instance never dereferences null.
    active() = host ? host : none();
}
