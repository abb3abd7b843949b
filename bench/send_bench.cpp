// One two-piece message to 1,000 typed recipients through the real send road,
// against the fake gateway and the fake account server, repeated; beside it, in
// the same run, the bare work of the same size: the same gateway lines sent
// stop-and-wait on one connection of a bare socket, and the same 17-column log
// rows inserted one by one through the same driver with one prepared statement.
//
// The send is timed from the press to its last log row: each recipient's rows are
// written as soon as its lines were answered, and the progress bar reaches 100 when
// the last recipient's rows are written.

#include "benchrow.h"
#include "corvella.h"
#include "fakeaccountserver.h"
#include "fakegateway.h"
#include "livewindows.h"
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

namespace {

constexpr int kRecipients = 1000;
constexpr int kRepetitions = 7;
const QString kUser = QStringLiteral("bench");

// Times one send from the press to the progress bar's last move to 100.
class SendClock : public QObject
{
public:
    explicit SendClock(QProgressBar *bar)
    {
        connect(bar, &QProgressBar::valueChanged, this, [this](int value) {
            if (value == 100) {
                m_end = m_timer.nsecsElapsed();
            }
        });
    }

    void press()
    {
        m_end = -1;
        m_timer.start();
    }
    bool complete() const { return m_end >= 0; }
    qint64 sendNs() const { return m_end; }

private:
    QElapsedTimer m_timer;
    qint64 m_end = -1;
};

// The same lines, stop-and-wait on one fresh connection, the connect included as
// in the send; nanoseconds in all.
qint64 bareConversationNs(quint16 port, const QList<QByteArray> &lines)
{
    QElapsedTimer timer;
    timer.start();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000)) {
        return -1;
    }
    for (const QByteArray &line : lines) {
        socket.write(line);
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
        }
        while (socket.bytesAvailable() < 4 && socket.waitForReadyRead(5000)) {
        }
        if (socket.read(4).size() != 4) {
            return -1;
        }
    }
    return timer.nsecsElapsed();
}

// The same rows, each a 17-column insert committed on its own; nanoseconds in all.
qint64 bareInsertsNs(const QList<QVariantList> &rows)
{
    qint64 result = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("bench-bare"));
        db.setDatabaseName(QStringLiteral("corvdb"));
        if (db.open()) {
            QElapsedTimer timer;
            timer.start();
            QSqlQuery query(db);
            query.prepare(QStringLiteral(
                "INSERT INTO msg_mst (user_id, grp_name, tel_grp, tel_no, sender_no, regi_date, sms_ent_date, "
                "cust_name, msg, send_type, send_flag, recv_flag, stat, resv_time, regi_time, send_time, send_no) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            bool ok = true;
            for (const QVariantList &row : rows) {
                for (const QVariant &value : row) {
                    query.addBindValue(value);
                }
                ok = query.exec() && ok;
            }
            result = ok ? timer.nsecsElapsed() : -1;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-bare"));
    return result;
}

// The log rows the send wrote, as the bare insert binds them, under another owner.
QList<QVariantList> loggedRows(const TestEnvironment &env, qint64 afterSendNo)
{
    QList<QVariantList> rows;
    const QStringList texts =
        env.rows(QStringLiteral("SELECT grp_name, tel_grp, tel_no, sender_no, regi_date, sms_ent_date, cust_name, msg, "
                                "send_type, send_flag, recv_flag, stat, regi_time, send_time, send_no FROM msg_mst "
                                "WHERE user_id = 'bench' AND send_no > ? ORDER BY rowid"),
                 {afterSendNo});
    for (const QString &text : texts) {
        const QStringList c = text.split(QLatin1Char('|'));
        rows.append({QStringLiteral("bare"), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11],
                     QVariant(QMetaType::fromType<QString>()), c[12], c[13], -c[14].toLongLong()});
    }
    return rows;
}

// Lets the window paint what the set-up changed, as it would have before anyone
// pressed send.
void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 100) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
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
    // As in the program: every request keeps the windows alive while it waits.
    LiveWindows liveWindows;
    env.setSetting(QStringLiteral("gateway/port"), gateway.port());
    env.setSetting(QStringLiteral("account/port"), account.port());
    User::userid = kUser;
    User::user_telphone = QStringLiteral("0119998888");
    User::user_price = QStringLiteral("20");

    QStringList numbers;
    for (int i = 0; i < kRecipients; ++i) {
        numbers << QStringLiteral("011%1").arg(i, 7, 10, QLatin1Char('0'));
    }
    Corvella window;
    window.show();
    window.cm_jbtn_message_actionPerformed();
    SendClock clock(window.findChild<QProgressBar *>(QStringLiteral("msg_jp_bar")));

    QTextStream out(stdout);
    QList<double> perRecipient;
    QList<double> perRecipientBare;
    for (int rep = 0; rep < kRepetitions; ++rep) {
        gateway.clear();
        boxes.clear();
        window.msg_jtxt_sender()->setText(QStringLiteral("0212345678"));
        window.msg_jtxt_reciever()->setText(numbers.join(QLatin1Char(',')));
        window.msg_jtxta_message()->setPlainText(QString(100, u'a'));
        window.setBalance(QStringLiteral("100000000"));
        settle();
        const qint64 highest =
            env.rows(QStringLiteral("SELECT COALESCE(MAX(send_no), 0) FROM msg_mst")).value(0).toLongLong();
        clock.press();
        window.send_msg();

        QList<QByteArray> lines = gateway.lines();
        const QList<QVariantList> logged = loggedRows(env, highest);
        const qsizetype rows = logged.size();
        if (!clock.complete() || lines.size() != 2 * kRecipients || rows != 2 * kRecipients) {
            out << "send did not complete: " << lines.size() << " lines, " << rows << " rows; "
                << boxes.texts().join(QStringLiteral(" / ")) << '\n';
            return 1;
        }
        for (QByteArray &line : lines) {
            line += "\r\n";
        }
        const qint64 bareLinesNs = bareConversationNs(gateway.port(), lines);
        const qint64 bareRowsNs = bareInsertsNs(logged);
        if (bareLinesNs < 0 || bareRowsNs < 0) {
            out << "bare baseline failed\n";
            return 1;
        }
        perRecipient << double(clock.sendNs()) / 1000.0 / double(kRecipients);
        perRecipientBare << double(bareLinesNs + bareRowsNs) / 1000.0 / double(kRecipients);
    }
    BenchRow::print(QStringLiteral("send, press to last log row, per recipient"), BenchRow::median(perRecipient),
                    BenchRow::median(perRecipientBare), QStringLiteral("us"), 1.2);
    return 0;
}
