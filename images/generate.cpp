// Draws the program's artwork from catalogue.tsv: one clean image per line,
// carrying the button's Korean label, once at 1x and once at 2x ("name@2x.gif")
// for screens with a device pixel ratio of 2. Qt writes no GIF, so the images are
// PNG data kept under the file names the windows use; the loader reads by content.
// A label that does not fit its image at a readable size stops the build.

#include "artwork.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "usage: corvella-imagegen CATALOGUE OUTPUT_DIR\n";
        return 2;
    }
    QString error;
    const QList<Artwork> catalogue = readCatalogue(QString::fromLocal8Bit(argv[1]), &error);
    if (!error.isEmpty()) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (const Artwork &artwork : catalogue) {
        const QString path = out.filePath(artwork.name);
        QDir().mkpath(QFileInfo(path).path());
        for (const qreal scale : {1.0, 2.0}) {
            const QImage image = drawArtwork(artwork, scale, &error);
            if (!error.isEmpty()) {
                QTextStream(stderr) << artwork.name << ": " << error << '\n';
                return 1;
            }
            const QString target = scale > 1 ? doubleName(path) : path;
            if (!image.save(target, "PNG")) {
                QTextStream(stderr) << "cannot write " << target << '\n';
                return 1;
            }
        }
    }
    return 0;
}
