#pragma once

#include "browserhost.h"

#include <QByteArray>
#include <QPluginLoader>

// What the web engine is started with; it reads both from the environment when
// its first view is made, so they are settled before the plugin is loaded.
struct EngineStart
{
    // Chromium refuses its sandbox for root: only then it runs without it.
    bool disableSandbox = false;
    // The user's own engine flags, with the engine's logging silenced unless asked for.
    QByteArray chromiumFlags;
};
EngineStart engineStart(bool root, bool log, const QByteArray &userFlags);

// The browser host that loads the web-engine plugin when the first browser is
// asked for and then hands every call to it.
class BrowserPlugin final : public BrowserHost
{
public:
    // The plugin file; by default the one beside the program, else the installed
    // one, else the build's own.
    explicit BrowserPlugin(const QString &fileName = defaultFileName());

    Created create(QWidget *parent) override;
    void navigate(QWidget *view, const QUrl &url) override;

    static QString defaultFileName();

private:
    BrowserHost *load();

    QString m_fileName;
    QPluginLoader m_loader;
    BrowserHost *m_host = nullptr;
    QString m_failure;
};
