#include "livewindows.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {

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
    m_closeTimer.setInterval(kCloseCheckMs);
    connect(&m_closeTimer, &QTimer::timeout, this, &LiveWindows::closeHeldBack);
    RequestWait::setHost(this);
}

LiveWindows::~LiveWindows()
{
    RequestWait::setHost(nullptr);
}

void LiveWindows::begin()
{
    m_loopLevel = loopLevel();
    QCoreApplication::instance()->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void LiveWindows::keepAlive()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void LiveWindows::end()
{
    // Input that arrived during the request is delivered here, into the filter, and dropped.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    // Started after the last events of the request, so it first fires once control
    // is back in an event loop: after the action, or in a later request's wait.
    if (!m_closes.isEmpty()) {
        m_closeTimer.start();
    }
}

bool LiveWindows::eventFilter(QObject *watched, QEvent *event)
{
    // Only what the user did: the program's own events pass.
    if (event->spontaneous() && loopLevel() == m_loopLevel) {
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
    // Not inside a request, nor inside a box or dialog that the action opened.
    if (RequestWait::active() || loopLevel() > m_closeLevel) {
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
