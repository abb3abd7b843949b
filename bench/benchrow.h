#pragma once

#include <QList>
#include <QString>

// Medians and the one-line row format that bench/run-all collects.
namespace BenchRow {

double median(QList<double> values);
// Prints "row: <name>; project: ...; baseline: ...; ratio: ...; goal: <= ...; met|missed".
void print(const QString &name, double project, double baseline, const QString &unit, double goal);

} // namespace BenchRow
