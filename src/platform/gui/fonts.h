#pragma once

#include <QFont>

class QWidget;

// The windows are laid out in pixels, so their font is fixed in pixels too.
// NanumGothic: its Hangul and digits are narrow enough that a four-syllable name and
// an eleven-digit number fit the windows' fixed columns at a readable size.
constexpr int kInterfacePixelSize = 12;

// The interface family at a fixed pixel size.
QFont plainFont(int pixelSize = kInterfacePixelSize, bool bold = false);

// Gives a window the interface font; its controls inherit it.
void useInterfaceFont(QWidget *window);
