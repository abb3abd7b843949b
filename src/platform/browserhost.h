#pragma once

#include <QString>

class QUrl;
class QWidget;

// The web browser that a window hosts (the top-up page). The real one lives in a
// library of its own so that only the program links the browser engine; until it
// is installed, no browser can be created.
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
