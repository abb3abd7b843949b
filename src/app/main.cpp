/*
 * Starts the Qt application: it installs the fault-time trace flush, loads Qt's own Korean
 * translations when they are found, and registers the widget-backed objects behind the message
 * box, side window and browser host singletons. It then runs sign-in and the event loop. The
 * registered objects live on main's stack, so they outlast exec.
 */
#include "browserplugin.h"
#include "livewindows.h"
#include "login_form.h"
#include "sidewindows.h"
#include "trace.h"
#include "widgetboxes.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Trace::installFaultFlush();
    QApplication::setApplicationName(QStringLiteral("corvella"));
    // The whole interface is Korean, so Qt's own buttons ("예", "아니요") are too.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslator);
    }
    WidgetBoxes boxes;
    MessageBoxes::setInstance(&boxes);
    SideWindows sideWindows;
    SideWindowOpener::setInstance(&sideWindows);
    BrowserPlugin browserHost;
    BrowserHost::setInstance(&browserHost);
    LiveWindows liveWindows;

    // When start answers false, the program exits with 1 without entering the event loop.
    if (!Login_Form::start()) {
        return 1;
    }
    return QApplication::exec();
}
