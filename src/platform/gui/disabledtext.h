#pragma once

#include <QtGlobal>

class QColor;
class QWidget;

// How far text of one colour stands out from a ground of the other: the ratio of
// their relative luminances, from 1 (none) to 21 (black on white).
qreal contrastRatio(const QColor &a, const QColor &b);

// A field that is disabled only so that it cannot be changed still shows a value (a
// balance, a byte count, a fixed choice). Its text keeps a dimmed look but stands out
// from whatever ground the style draws it on at a contrast of at least 4.5:1, the
// ratio of relative luminances that body text needs to read.
void keepTextReadableWhenDisabled(QWidget *field);
