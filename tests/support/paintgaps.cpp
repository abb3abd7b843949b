/*
 * While running, a timer asks the widget to update every 10 ms. An event filter on the widget
 * stamps each paint event with the milliseconds since start(). longestGapMs() then walks the
 * stamps in order for the widest interval.
 */
#include "paintgaps.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

PaintGaps::PaintGaps(QWidget *widget)
{
    m_ask.setInterval(10);
    connect(&m_ask, &QTimer::timeout, widget, qOverload<>(&QWidget::update));
    widget->installEventFilter(this);
}

void PaintGaps::start()
{
    m_paintsMs.clear();
    m_running = true;
    m_clock.start();
    m_ask.start();
}

void PaintGaps::stop()
{
    m_stopMs = m_clock.elapsed();
    m_running = false;
    m_ask.stop();
}

qint64 PaintGaps::longestGapMs(qint64 fromMs, qint64 toMs) const
{
    const qint64 end = toMs < 0 ? m_stopMs : std::min(toMs, m_stopMs);
    qint64 last = fromMs;
    qint64 longest = 0;
    for (const qint64 paint : m_paintsMs) {
        // Paints exactly at fromMs or at the end bound are ignored.
        if (paint > fromMs && paint < end) {
            longest = std::max(longest, paint - last);
            last = paint;
        }
    }
    // Example: stamps 5, 40 and 90, with fromMs 0 and a stop at 100, give gaps of 5, 35 and 50 and
    // a tail of 10, so the result is 50.
    return std::max(longest, end - last);
}

bool PaintGaps::eventFilter(QObject *watched, QEvent *event)
{
    if (m_running && event->type() == QEvent::Paint) {
        m_paintsMs << m_clock.elapsed();
    }
    return QObject::eventFilter(watched, event);
}
