// One two-piece message to 1,000 typed recipients through the real send road,
// against the fake gateway and the fake account server. The time per gateway
// line is printed beside one bare stop-and-wait round trip, and the time per log
// row beside one bare insert, all measured in this run, as ratios.

#include "corvella.h"
#include "fakeaccountserver.h"
#include "fakegateway.h"
#include "recorders.h"
#include "testenvironment.h"
#include "user.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kRecipients = 1000;
constexpr int kBareRuns = 500;

double bareRoundTripUs(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000)) {
        return -1;
    }
    const QByteArray line = "cmd=SMS_SINGLE&code=11&rnumb=1234567&cbnumb=0212345678&sender=corvella&msg=bench"
                            "&sndtype=D&issoon=A\r\n";
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kBareRuns; ++i) {
        socket.write(line);
        socket.waitForBytesWritten(5000);
        while (socket.bytesAvailable() < 4 && socket.waitForReadyRead(5000)) {
        }
        socket.read(4);
    }
    return double(timer.nsecsElapsed()) / 1000.0 / kBareRuns;
}

double bareInsertUs()
{
    double result = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("bench-bare"));
        db.setDatabaseName(QStringLiteral("corvdb"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("INSERT INTO msg_mst (user_id, tel_grp, tel_no, msg, send_no) "
                                         "VALUES (?, ?, ?, ?, ?)"));
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < kBareRuns; ++i) {
                query.addBindValue(QStringLiteral("bare"));
                query.addBindValue(QStringLiteral("011"));
                query.addBindValue(QStringLiteral("1234567"));
                query.addBindValue(QStringLiteral("bench"));
                query.addBindValue(-1 - i);
                query.exec();
            }
            result = double(timer.nsecsElapsed()) / 1000.0 / kBareRuns;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-bare"));
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment env;
    FakeGateway gateway;
    FakeAccountServer account;
    RecordingBoxes boxes;
    env.setSetting(QStringLiteral("gateway/port"), gateway.port());
    env.setSetting(QStringLiteral("account/port"), account.port());
    User::userid = QStringLiteral("bench");
    User::user_telphone = QStringLiteral("0119998888");
    User::user_price = QStringLiteral("20");

    QStringList numbers;
    for (int i = 0; i < kRecipients; ++i) {
        numbers << QStringLiteral("011%1").arg(i, 7, 10, QLatin1Char('0'));
    }
    Corvella window;
    window.msg_jtxt_sender()->setText(QStringLiteral("0212345678"));
    window.msg_jtxt_reciever()->setText(numbers.join(QLatin1Char(',')));
    window.msg_jtxta_message()->setPlainText(QString(100, u'a'));
    window.setBalance(QStringLiteral("100000000"));

    // The progress bar moves only while the log is written: its first step ends
    // the gateway conversation plus one recipient's rows, its last ends the log.
    QElapsedTimer timer;
    qint64 firstStepNs = -1;
    qint64 lastStepNs = -1;
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("msg_jp_bar"));
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        if (value > 0 && firstStepNs < 0) {
            firstStepNs = timer.nsecsElapsed();
        }
        if (value == 100) {
            lastStepNs = timer.nsecsElapsed();
        }
    });
    timer.start();
    window.send_msg();
    const qint64 totalNs = timer.nsecsElapsed();

    const qsizetype lines = gateway.lines().size();
    const int rows = env.rows(QStringLiteral("SELECT COUNT(*) FROM msg_mst WHERE user_id = 'bench'")).value(0).toInt();
    const double perRecipientLogNs = double(lastStepNs - firstStepNs) / (kRecipients - 1);
    const double gatewayNs = double(firstStepNs) - perRecipientLogNs;
    const double logNs = perRecipientLogNs * kRecipients;
    const double perLineUs = lines > 0 ? gatewayNs / 1000.0 / double(lines) : -1;
    const double perRowUs = rows > 0 ? logNs / 1000.0 / rows : -1;
    const double roundTripUs = bareRoundTripUs(gateway.port());
    const double insertUs = bareInsertUs();

    QTextStream out(stdout);
    out << "send road: " << kRecipients << " recipients, " << lines << " gateway lines, " << rows << " log rows, "
        << totalNs / 1000000 << " ms in all; boxes: " << boxes.texts().join(QStringLiteral(" / ")) << '\n';
    out << QStringLiteral("gateway line  %1 us   bare round trip %2 us   ratio %3\n")
               .arg(perLineUs, 0, 'f', 1)
               .arg(roundTripUs, 0, 'f', 1)
               .arg(perLineUs / roundTripUs, 0, 'f', 2);
    out << QStringLiteral("log row       %1 us   bare insert     %2 us   ratio %3\n")
               .arg(perRowUs, 0, 'f', 1)
               .arg(insertUs, 0, 'f', 1)
               .arg(perRowUs / insertUs, 0, 'f', 2);
    return 0;
}
