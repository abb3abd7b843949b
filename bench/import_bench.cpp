// Contact-file import against the fake account server: time per imported line
// beside the time of one bare request round trip, measured in the same run.
// A line costs three requests and three or four statements, so a ratio near a
// small constant at both file sizes shows the import stays linear.

#include "addressbookcard.h"
#include "all_database.h"
#include "fakeaccountserver.h"
#include "recorders.h"
#include "socket_client_log.h"
#include "testenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

namespace {

QString writeContacts(const TestEnvironment &env, int lines)
{
    const QString path = env.path() + QStringLiteral("/bench%1.csv").arg(lines);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    QTextStream out(&file);
    for (int i = 0; i < lines; ++i) {
        out << QStringLiteral("010%1,고객%2,그룹%3,c%2@example.com\n")
                   .arg(i, 8, 10, QLatin1Char('0'))
                   .arg(i)
                   .arg(i % 20);
    }
    return path;
}

double roundTripMs(int requests)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < requests; ++i) {
        Socket_Client_log client;
        client.getId(QStringLiteral("bench"));
    }
    return double(timer.nsecsElapsed()) / 1e6 / requests;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment env;
    FakeAccountServer server;
    RecordingBoxes boxes;
    env.setSetting(QStringLiteral("account/host"), QStringLiteral("127.0.0.1"));
    env.setSetting(QStringLiteral("account/port"), server.port());
    User::userid = QStringLiteral("bench");
    User::login_time = QStringLiteral("2026-12-16 09:00:00");

    QTextStream out(stdout);
    for (const int lines : {500, 2000}) {
        env.resetDatabase();
        server.reset();
        const QString path = writeContacts(env, lines);
        All_DataBase db;
        AddressBookCard card(db);
        const double roundTrip = roundTripMs(100);
        QElapsedTimer timer;
        timer.start();
        card.getContents(path);
        const double perLine = double(timer.nsecsElapsed()) / 1e6 / lines;
        out << QStringLiteral("%1 lines: %2 ms per line, %3 ms per bare request, ratio %4 (%5)\n")
                   .arg(lines)
                   .arg(perLine, 0, 'f', 3)
                   .arg(roundTrip, 0, 'f', 3)
                   .arg(perLine / roundTrip, 0, 'f', 2)
                   .arg(boxes.texts().value(boxes.texts().size() - 1));
        out.flush();
        boxes.clear();
    }
    return 0;
}
