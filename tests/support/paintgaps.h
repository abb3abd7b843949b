#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

class QWidget;

// Measures how long a window goes without painting while the code under test runs:
// it asks the widget to repaint every few milliseconds, which only an event loop
// (or the program's own waits) can carry out, and notes the time of every paint.
class PaintGaps : public QObject
{
public:
    explicit PaintGaps(QWidget *widget);

    void start();
    void stop();
    // The longest time without a paint between fromMs and toMs after start (-1: stop).
    qint64 longestGapMs(qint64 fromMs = 0, qint64 toMs = -1) const;
    int paints() const { return int(m_paintsMs.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTimer m_ask;
    QElapsedTimer m_clock;
    QList<qint64> m_paintsMs;
    qint64 m_stopMs = 0;
    bool m_running = false;
};
