#pragma once

#include <QObject>
#include <QString>

class QUrl;
class QWidget;

// The web browser that a window hosts (the top-up page). The real one is a plugin
// loaded when the first browser is asked for, so the program starts without the
// browser engine; until a host is installed, no browser can be created.
class BrowserHost
{
public:
    virtual ~BrowserHost() = default;

    // A browser view made a child of parent; the reason when none can be created.
    struct Created
    {
        QWidget *view = nullptr;
        QString reason;
    };
    virtual Created create(QWidget *parent) = 0;
    // Opens the address in a view this host created.
    virtual void navigate(QWidget *view, const QUrl &url) = 0;

    static BrowserHost &instance();
    static void setInstance(BrowserHost *host);
};

#define BrowserHost_iid "org.corvella.BrowserHost/1"
Q_DECLARE_INTERFACE(BrowserHost, BrowserHost_iid)
