#pragma once

#include <QString>

// The text with leading and trailing characters up to U+0020 (blanks, line
// breaks, control characters) removed, the trim the servers' texts expect.
QString trimControl(const QString &text);
