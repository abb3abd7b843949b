#pragma once

#include "browserhost.h"

#include <QObject>

// The browser host on Qt WebEngine, built as a plugin of its own: only loading it
// brings the engine (and its OpenGL set-up) into the process.
class WebEngineHost final : public QObject, public BrowserHost
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BrowserHost_iid)
    Q_INTERFACES(BrowserHost)

public:
    Created create(QWidget *parent) override;
    void navigate(QWidget *view, const QUrl &url) override;
};
