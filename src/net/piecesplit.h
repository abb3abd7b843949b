#pragma once

#include <QString>
#include <QStringList>

// Cuts a text into message pieces of at most 80 CP949 bytes: the whole text when
// it fits, else pieces closed as soon as they hold 79 or 80 bytes. A text ending
// exactly where a piece closes leaves no empty last piece.
QStringList cutIntoPieces(const QString &text);
