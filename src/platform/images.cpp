#include "images.h"

#include "settings.h"

#include <QGuiApplication>
#include <QImageReader>

namespace Images {

namespace {

QImage read(const QString &name)
{
    // The reader looks at the content, not the suffix: our artwork is PNG data
    // kept under the names the windows were designed with.
    QImageReader reader(Settings::imagesPath() + QLatin1Char('/') + name);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace

QPixmap pixmap(const QString &name)
{
    // On a screen of ratio 2 the doubled drawing keeps the artwork crisp; its logical
    // size stays that of the 1x image.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    if (ratio > 1.0) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QString doubled =
            dot < 0 ? name + QStringLiteral("@2x") : name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
        QImage image = read(doubled);
        if (!image.isNull()) {
            image.setDevicePixelRatio(2.0);
            return QPixmap::fromImage(image);
        }
    }
    return QPixmap::fromImage(read(name));
}

} // namespace Images
