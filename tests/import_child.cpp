// Imports one contact file through the address-book card's import button, as the
// program does, against the account server and data source that its settings name
// (the parent test's), so that the parent can run it with a preloaded library that
// makes the file fail. Writes the text of every box it would show to BOXES, one a
// line, its line breaks as "\n" (standard output carries the trace).
//   import_child USER LOGIN_TIME PATH BOXES

#include "addressbookcard.h"
#include "all_database.h"
#include "livewindows.h"
#include "recorders.h"
#include "user.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() != 4) {
        std::fputs("usage: import_child USER LOGIN_TIME PATH BOXES\n", stderr);
        return 2;
    }
    User::userid = arguments[0];
    User::login_time = arguments[1];
    const QString path = arguments[2];
    RecordingBoxes boxes;
    LiveWindows liveWindows;
    All_DataBase db;
    AddressBookCard card(db);
    card.setFileChooser([&path](QWidget *) { return path; });
    card.findChild<QPushButton *>(QStringLiteral("grp_JButton1"))->click();
    QFile shown(arguments[3]);
    if (!shown.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 1;
    }
    for (const QString &text : boxes.texts()) {
        shown.write(QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n")).toUtf8() + '\n');
    }
    return shown.flush() ? 0 : 1;
}
