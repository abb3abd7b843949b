#include "webenginehost.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QUrl>
#include <QWebEngineView>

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

// Without its helper program the engine fails only later and without a word (a
// blank page), so that is refused here, where the caller can still offer a way out.
BrowserHost::Created WebEngineHost::create(QWidget *parent)
{
    if (!QFileInfo(helperProgram()).isExecutable()) {
        return {nullptr, QStringLiteral("QtWebEngineProcess를 찾을 수 없습니다: ") + helperProgram()};
    }
    return {new QWebEngineView(parent), QString()};
}

void WebEngineHost::navigate(QWidget *view, const QUrl &url)
{
    if (auto *webView = qobject_cast<QWebEngineView *>(view)) {
        webView->load(url);
    }
}
