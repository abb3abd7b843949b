/*
 * Holds one process-wide opener pointer, set by setInstance and read by instance and run.
 */
#include "sidewindowopener.h"

#include "trace.h"

#include <QString>

#include <exception>

namespace {

SideWindowOpener *g_opener = nullptr;

} // namespace

SideWindowOpener *SideWindowOpener::instance()
{
    return g_opener;
}

void SideWindowOpener::setInstance(SideWindowOpener *opener)
{
    g_opener = opener;
}

void SideWindowOpener::run(const std::function<void(SideWindowOpener &)> &opening)
{
    if (!g_opener) {
        Trace::line(QStringLiteral("message: 창을 열 수 없습니다"));
        return;
    }
    // Only std::exception is caught and traced; the handler then ends as if nothing opened.
    try {
        opening(*g_opener);
    } catch (const std::exception &error) {
        Trace::error(QStringLiteral("창 열기 실패: ") + QString::fromLocal8Bit(error.what()));
    }
}
