#pragma once

#include <QElapsedTimer>
#include <QObject>

// Keeps the window painted during a long send that runs inside the send button's
// handler. Between steps of the send it lets the event loop deliver paints and
// other non-input events, never clicks or keys: those wait in the window system's
// queue, and when the pacer ends they are taken out and dropped, so no click made
// during a send is handled inside it or replayed as a second send afterwards.
class SendPacer : public QObject
{
public:
    SendPacer();
    ~SendPacer() override;
    SendPacer(const SendPacer &) = delete;
    SendPacer &operator=(const SendPacer &) = delete;

    // True when a frame's time has passed since the window last repainted, so that
    // progress is shown and painted about thirty times a second, not at every step.
    bool due() const;
    // Lets the window repaint now.
    void repaint();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QElapsedTimer m_sinceRepaint;
    // The event loops running when the send began; input is held back only at that depth.
    int m_loopLevel = 0;
};
