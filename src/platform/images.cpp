#include "images.h"

#include "settings.h"

#include <QImageReader>

namespace Images {

QPixmap pixmap(const QString &name)
{
    // The reader looks at the content, not the suffix: our artwork is PNG data
    // kept under the names the windows were designed with.
    QImageReader reader(Settings::imagesPath() + QLatin1Char('/') + name);
    reader.setDecideFormatFromContent(true);
    return QPixmap::fromImage(reader.read());
}

} // namespace Images
