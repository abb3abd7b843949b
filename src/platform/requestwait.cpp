#include "requestwait.h"

#include "trace.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// About thirty frames a second: smooth for a progress bar, rare enough that
// quick replies are not slowed by repainting.
constexpr qint64 kFrameMs = 33;

RequestWait::Host *g_host = nullptr;
int g_depth = 0;
QElapsedTimer g_sinceFrame;

} // namespace

namespace RequestWait {

void setHost(Host *host)
{
    g_host = host;
}

Scope::Scope()
{
    if (g_depth++ == 0) {
        g_sinceFrame.start();
        if (g_host) {
            g_host->begin();
        }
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

void beforeBlocking()
{
    Trace::flush();
    if (g_host && g_depth > 0 && g_sinceFrame.isValid() && g_sinceFrame.elapsed() >= kFrameMs) {
        g_host->keepAlive();
        g_sinceFrame.restart();
    }
}

int sliceMs(const QDeadlineTimer &deadline)
{
    const qint64 left = deadline.isForever() ? -1 : std::max<qint64>(0, deadline.remainingTime());
    if (!g_host || g_depth == 0) {
        return int(left);
    }
    return int(left < 0 ? kFrameMs : std::min(left, kFrameMs));
}

} // namespace RequestWait
