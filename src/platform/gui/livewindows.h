#pragma once

#include "requestwait.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Keeps the windows alive while a request waits, for every request of the program:
// paints and the program's own events are delivered; what the user does is dropped,
// so that no second action starts inside the first or is replayed after it; the
// pointer shows that the program is busy. A window's close request is kept and made
// again once the action that was running has ended and its boxes are closed.
// Installs itself as the request host for its lifetime.
class LiveWindows : public QObject, public RequestWait::Host
{
public:
    LiveWindows();
    ~LiveWindows() override;
    LiveWindows(const LiveWindows &) = delete;
    LiveWindows &operator=(const LiveWindows &) = delete;

    void begin() override;
    void keepAlive() override;
    void end() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Back to normal once control is in an event loop again, not after each request:
    // an action that makes many requests in a row stays busy from the first to the last.
    void settle();
    // Lets the held-back input in, into the filter, where it is dropped.
    void drain();
    void holdBackClose(QObject *watched);
    void closeHeldBack();

    // The event loops running when the request began; input is dropped only at that
    // depth, so a dialog that something opens meanwhile still takes its own input.
    int m_loopLevel = 0;
    bool m_busy = false;
    bool m_draining = false;
    // Since the last repaint or drain; a frame's time of it makes either due.
    QElapsedTimer m_sinceFrame;
    // Repainted since the last drain: the window system may hold input for us.
    bool m_inputWaiting = false;
    QTimer m_settle;
    int m_closeLevel = 0;
    QList<QPointer<QWidget>> m_closes;
    QTimer m_closeTimer;
};
