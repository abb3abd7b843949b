#include "browserplugin.h"

#include "settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QOpenGLContext>

#include <unistd.h>

// Qt's own setter of the context that every OpenGL context shares with; exported
// by Qt GUI but declared only in its private headers.
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

// The engine expects the shared OpenGL context that Qt makes at start-up only
// when asked before the application object exists. Made here instead, the way
// Qt makes it, the cost (a software renderer on most machines) is paid only by
// the first browser.
void shareOpenGLContexts()
{
    if (QOpenGLContext::globalShareContext()) {
        return;
    }
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

EngineStart engineStart(bool root, bool log, const QByteArray &userFlags)
{
    EngineStart start;
    start.disableSandbox = root;
    start.chromiumFlags = userFlags.trimmed();
    if (!log) {
        start.chromiumFlags += (start.chromiumFlags.isEmpty() ? "" : " ") + QByteArray("--log-level=3");
    }
    return start;
}

BrowserPlugin::BrowserPlugin(const QString &fileName)
    : m_loader(fileName)
{
}

QString BrowserPlugin::defaultFileName()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/") +
                           QFileInfo(QStringLiteral(CORVELLA_BROWSER_PLUGIN)).fileName();
    return QFileInfo::exists(beside) ? beside : QStringLiteral(CORVELLA_BROWSER_PLUGIN);
}

BrowserHost *BrowserPlugin::load()
{
    if (m_host || !m_failure.isEmpty()) {
        return m_host;
    }
    const EngineStart start =
        engineStart(::geteuid() == 0, Settings::webEngineLog(), qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    if (start.disableSandbox) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", start.chromiumFlags);
    shareOpenGLContexts();
    m_host = qobject_cast<BrowserHost *>(m_loader.instance());
    if (!m_host) {
        m_failure = m_loader.errorString();
    }
    return m_host;
}

BrowserHost::Created BrowserPlugin::create(QWidget *parent)
{
    if (BrowserHost *host = load()) {
        return host->create(parent);
    }
    return {nullptr, m_failure};
}

void BrowserPlugin::navigate(QWidget *view, const QUrl &url)
{
    if (m_host) {
        m_host->navigate(view, url);
    }
}
