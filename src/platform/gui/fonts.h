#pragma once

#include <QFont>

// The default family at a fixed pixel size: the windows are laid out in pixels.
QFont plainFont(int pixelSize, bool bold = false);
