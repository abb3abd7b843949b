#include "browserplugin.h"

#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QtGui/private/qopenglcontext_p.h>

#include <unistd.h>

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
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
}

// The engine reports on Qt's log under categories of its own: its whole configuration
// when it starts, the console of its pages. Unless its log is asked for, only their
// failures go through; the rest of the program logs as it always does.
void filterEngineLog(bool log)
{
    QLoggingCategory::setFilterRules(log ? QString()
                                         : QStringLiteral("qt.webengine*.debug=false\n"
                                                          "qt.webengine*.info=false\n"
                                                          "qt.webengine*.warning=false\n"
                                                          "js.debug=false\n"
                                                          "js.info=false\n"
                                                          "js.warning=false"));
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

// The loader is given the file only when it is needed: even naming it reads the file.
BrowserPlugin::BrowserPlugin(const QString &fileName) : m_fileName(fileName)
{
}

// An installed program keeps its plugin in lib/corvella as its images in share/corvella;
// the build tree's own file is the last resort, so a program copied elsewhere still
// finds a plugin that travels with it.
QString BrowserPlugin::defaultFileName()
{
    const QString built = QStringLiteral(CORVELLA_BROWSER_PLUGIN);
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString name = QFileInfo(built).fileName();
    for (const QString &candidate : {name, QStringLiteral("../lib/corvella/") + name}) {
        if (programDir.exists(candidate)) {
            return QDir::cleanPath(programDir.absoluteFilePath(candidate));
        }
    }
    return built;
}

BrowserHost *BrowserPlugin::load()
{
    if (m_host || !m_failure.isEmpty()) {
        return m_host;
    }
    const bool log = Settings::webEngineLog();
    const EngineStart start = engineStart(::geteuid() == 0, log, qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    if (start.disableSandbox) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", start.chromiumFlags);
    filterEngineLog(log);
    shareOpenGLContexts();
    m_loader.setFileName(m_fileName);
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
