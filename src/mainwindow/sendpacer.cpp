#include "sendpacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace {

// About thirty frames a second: smooth enough for a progress bar, and rare enough
// that the gateway's round trips are not slowed by it (the bar itself repaints at
// once whenever its value moves, so it is moved only this often too).
constexpr qint64 kFrameMs = 33;

bool isUserInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

SendPacer::SendPacer() : m_loopLevel(QThread::currentThread()->loopLevel())
{
    QCoreApplication::instance()->installEventFilter(this);
    m_sinceRepaint.start();
}

SendPacer::~SendPacer()
{
    // Input that arrived during the send is delivered here, into the filter, and dropped.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(this);
}

bool SendPacer::due() const
{
    return m_sinceRepaint.elapsed() >= kFrameMs;
}

void SendPacer::repaint()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceRepaint.restart();
}

bool SendPacer::eventFilter(QObject *watched, QEvent *event)
{
    // Only what the user did: the program's own events pass. A dialog that something
    // opens while the pacer pumps runs a loop of its own, and its input must pass.
    if (event->spontaneous() && isUserInput(event) && QThread::currentThread()->loopLevel() == m_loopLevel) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}
