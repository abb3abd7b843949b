/*
 * Reduces repeated timings to a median and prints one row comparing a project figure with a
 * baseline, their ratio and whether the ratio meets the goal; takeInTurn alternates which side
 * runs first.
 */
#include "benchrow.h"

#include <algorithm>
#include <cstdio>

namespace BenchRow {

double median(QList<double> values)
{
    if (values.isEmpty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    // Four sorted values 1, 2, 5, 9 give mid 2 and (2 + 5) / 2 = 3.5; an odd count returns the
    // middle value.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void print(const QString &name, double project, double baseline, const QString &unit, double goal)
{
    // A zero baseline gives ratio 0, which the row reports as missed.
    const double ratio = baseline > 0 ? project / baseline : 0;
    const QString line = QStringLiteral("row: %1; project: %2 %3; baseline: %4 %3; ratio: %5; goal: <= %6; %7\n")
                             .arg(name)
                             .arg(project, 0, 'f', 3)
                             .arg(unit)
                             .arg(baseline, 0, 'f', 3)
                             .arg(ratio, 0, 'f', 2)
                             .arg(goal, 0, 'f', 2)
                             .arg(ratio > 0 && ratio <= goal ? QStringLiteral("met") : QStringLiteral("missed"));
    const QByteArray bytes = line.toUtf8();
    // The project's trace shares standard output; the row goes out whole and at once.
    std::fflush(stdout);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void takeInTurn(int run, const std::function<void()> &project, const std::function<void()> &baseline)
{
    if (run % 2) {
        baseline();
        project();
    } else {
        project();
        baseline();
    }
}

} // namespace BenchRow
