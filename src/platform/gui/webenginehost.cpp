#include "webenginehost.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QUrl>
#include <QWebEngineView>

#include <unistd.h>

namespace {

QString helperProgram()
{
    const QString configured = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!configured.isEmpty()) {
        return configured;
    }
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
}

} // namespace

// The engine fails only later and without a word (a blank page) when its helper
// program is missing or when it would have to run as root inside its sandbox, so
// both are refused here, where the caller can still offer a way out.
BrowserHost::Created WebEngineHost::create(QWidget *parent)
{
    if (!QFileInfo(helperProgram()).isExecutable()) {
        return {nullptr, QStringLiteral("QtWebEngineProcess를 찾을 수 없습니다: ") + helperProgram()};
    }
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        return {nullptr, QStringLiteral("root로는 QTWEBENGINE_DISABLE_SANDBOX=1 없이 브라우저를 실행할 수 없습니다")};
    }
    return {new QWebEngineView(parent), QString()};
}

void WebEngineHost::navigate(QWidget *view, const QUrl &url)
{
    if (auto *webView = qobject_cast<QWebEngineView *>(view)) {
        webView->load(url);
    }
}
