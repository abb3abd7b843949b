// Renders every window and card offscreen to PNG files, over a private database
// filled with realistic rows and a stand-in account server, so the pictures never
// touch the user's own settings or data source.
//
//     corvella-screenshots OUTPUT_DIR [SCENE...]
//
// Without scene names every scene is drawn; the files are named after the scenes.

#include "showcase.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    QTextStream err(stderr);
    if (arguments.isEmpty()) {
        err << "usage: corvella-screenshots OUTPUT_DIR [SCENE...]\nscenes: "
            << Showcase::scenes().join(QLatin1Char(' ')) << '\n';
        return 2;
    }
    const QDir out(arguments.takeFirst());
    if (!QDir().mkpath(out.path())) {
        err << "cannot create " << out.path() << '\n';
        return 1;
    }
    const QStringList scenes = arguments.isEmpty() ? Showcase::scenes() : arguments;
    Showcase showcase;
    if (!showcase.isReady()) {
        err << "cannot prepare the private database or the stand-in server\n";
        return 1;
    }
    int status = 0;
    for (const QString &scene : scenes) {
        QWidget *window = showcase.open(scene);
        const QString file = out.filePath(scene + QStringLiteral(".png"));
        if (!window) {
            err << "unknown scene " << scene << '\n';
            status = 1;
        } else if (!window->grab().save(file, "PNG")) {
            err << "cannot write " << file << '\n';
            status = 1;
        } else {
            QTextStream(stdout) << file << '\n';
        }
    }
    return status;
}
