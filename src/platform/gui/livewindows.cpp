#include "livewindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {

// About thirty frames a second: smooth for a progress bar, rare enough that
// quick replies are not slowed by repainting.
constexpr qint64 kFrameMs = 33;

// Often enough that a held-back close follows the end of its action at once, to
// the eye; the timer runs only while a close is held back.
constexpr int kCloseCheckMs = 50;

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
        return true;
    default:
        return false;
    }
}

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

} // namespace

LiveWindows::LiveWindows()
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(0);
    connect(&m_settle, &QTimer::timeout, this, &LiveWindows::settle);
    m_closeTimer.setInterval(kCloseCheckMs);
    connect(&m_closeTimer, &QTimer::timeout, this, &LiveWindows::closeHeldBack);
    RequestWait::setHost(this);
}

LiveWindows::~LiveWindows()
{
    RequestWait::setHost(nullptr);
    if (m_busy) {
        QApplication::restoreOverrideCursor();
    }
}

void LiveWindows::begin()
{
    m_settle.stop();
    m_loopLevel = loopLevel();
    if (!m_busy) {
        m_busy = true;
        m_sinceFrame.start();
        QCoreApplication::instance()->installEventFilter(this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void LiveWindows::keepAlive()
{
    if (m_sinceFrame.elapsed() >= kFrameMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_sinceFrame.restart();
        m_inputWaiting = true;
    }
}

void LiveWindows::end()
{
    // Input that arrived during the request is delivered here, into the filter, and
    // dropped, so that it is not handled once the action is over. A row of quick
    // requests does it once a frame, which keeps them as quick as they were.
    if (m_inputWaiting || m_sinceFrame.elapsed() >= kFrameMs) {
        drain();
    }
    m_settle.start();
}

void LiveWindows::drain()
{
    m_draining = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_draining = false;
    m_sinceFrame.restart();
    m_inputWaiting = false;
}

void LiveWindows::settle()
{
    // Fired inside a later request's wait: that request's end starts it again.
    if (RequestWait::active()) {
        return;
    }
    // What came during the last quick requests of the action.
    if (loopLevel() == m_loopLevel) {
        drain();
    }
    QCoreApplication::instance()->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    m_busy = false;
    if (!m_closes.isEmpty()) {
        m_closeTimer.start();
    }
}

bool LiveWindows::eventFilter(QObject *watched, QEvent *event)
{
    // Only what the user did while a request waited: the program's own events pass,
    // and so does input between the requests of an action, which no event loop sees.
    if (event->spontaneous() && (RequestWait::active() || m_draining) && loopLevel() == m_loopLevel) {
        if (event->type() == QEvent::Close) {
            holdBackClose(watched);
            event->ignore();
            return true;
        }
        if (isUserInput(event)) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void LiveWindows::holdBackClose(QObject *watched)
{
    QWidget *widget = nullptr;
    if (watched->isWidgetType()) {
        widget = static_cast<QWidget *>(watched)->window();
    } else if (watched->isWindowType()) {
        const auto *window = static_cast<QWindow *>(watched);
        for (QWidget *topLevel : QApplication::topLevelWidgets()) {
            if (topLevel->windowHandle() == window) {
                widget = topLevel;
                break;
            }
        }
    }
    if (widget && !m_closes.contains(widget)) {
        m_closes << widget;
        m_closeLevel = m_loopLevel;
    }
}

void LiveWindows::closeHeldBack()
{
    // Not inside an action, nor inside a box or dialog that the action opened.
    if (m_busy || loopLevel() > m_closeLevel) {
        return;
    }
    m_closeTimer.stop();
    const QList<QPointer<QWidget>> closes = std::exchange(m_closes, {});
    for (const QPointer<QWidget> &widget : closes) {
        // A window the action itself closed meanwhile is not asked again.
        if (widget && widget->isVisible()) {
            widget->close();
        }
    }
}
