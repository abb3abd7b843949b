#pragma once

#include <QPixmap>
#include <QString>

// The program's artwork, by the file names the windows use ("qv_login_but01.gif").
namespace Images {

// The image from the images folder, its "@2x" drawing on a screen of ratio 2 or more;
// a null pixmap when the file is missing or unreadable.
QPixmap pixmap(const QString &name);

} // namespace Images
