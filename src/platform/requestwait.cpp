#include "requestwait.h"

#include "trace.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace {

// The longest a blocking call may block while a host keeps the windows alive.
constexpr qint64 kFrameMs = 33;
// A reply that has not come by then is worth a line in the trace at once.
constexpr qint64 kFirstSliceMs = 20;
// Steps of other work closer together than this reach the host once: a step may be
// one short line of a file, and a scope for each would cost more than the line.
constexpr qint64 kStepMs = 5;

RequestWait::Host *g_host = nullptr;
int g_depth = 0;

} // namespace

namespace RequestWait {

void setHost(Host *host)
{
    g_host = host;
}

Scope::Scope()
{
    if (g_depth++ == 0 && g_host) {
        g_host->begin();
    }
}

Scope::~Scope()
{
    if (--g_depth == 0 && g_host) {
        g_host->end();
    }
}

bool active()
{
    return g_depth > 0;
}

void keepAlive()
{
    if (!g_host) {
        return;
    }
    static QElapsedTimer sinceStep;
    if (sinceStep.isValid() && sinceStep.elapsed() < kStepMs) {
        return;
    }
    sinceStep.start();
    const Scope step;
    g_host->keepAlive();
}

void pause(int milliseconds)
{
    Scope scope;
    const QDeadlineTimer deadline(milliseconds);
    Slices slices(deadline);
    while (!deadline.hasExpired()) {
        QThread::msleep(ulong(slices.next()));
    }
}

int Slices::next()
{
    if (m_count == 1) {
        Trace::flush();
    }
    if (g_host && g_depth > 0) {
        g_host->keepAlive();
    }
    const qint64 left = m_deadline.isForever() ? -1 : std::max<qint64>(0, m_deadline.remainingTime());
    const qint64 cap = (g_host && g_depth > 0) ? kFrameMs : (m_count == 0 ? kFirstSliceMs : -1);
    ++m_count;
    if (cap < 0) {
        return int(left);
    }
    return int(left < 0 ? cap : std::min(left, cap));
}

} // namespace RequestWait
