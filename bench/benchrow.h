#pragma once

#include <QList>
#include <QString>

#include <functional>

// Medians and the one-line row format that bench/run-all collects.
namespace BenchRow {

double median(QList<double> values);
// Prints "row: <name>; project: ...; baseline: ...; ratio: ...; goal: <= ...; met|missed".
void print(const QString &name, double project, double baseline, const QString &unit, double goal);
// Runs one repetition of both sides, the baseline first on every other run, so that
// neither side always meets a warmer cache.
void takeInTurn(int run, const std::function<void()> &project, const std::function<void()> &baseline);

} // namespace BenchRow
