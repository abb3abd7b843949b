// Contact import, per line: the address-book card imports a contact file against
// the fake account server; beside it, in the same run, a bare loop does the same
// work for every line: the three requests a line needs (customer, group,
// membership), each on its own raw QTcpSocket connection with the same framing
// (two length bytes, the text) and the whole reply frame read, and the same three
// inserts with prepared QSqlQuery on the same ODBC data source (the group's row
// only for a group not met before, as the import does). Medians of several runs,
// taken in turn, each on a fresh database.

#include "addressbookcard.h"
#include "all_database.h"
#include "bareconnection.h"
#include "benchrow.h"
#include "fakeaccountserver.h"
#include "livewindows.h"
#include "recorders.h"
#include "testenvironment.h"
#include "trace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QTcpSocket>

namespace {

constexpr int kLines = 500;
constexpr int kRuns = 9;
const QString kUser = QStringLiteral("bench");
const QString kLoginTime = QStringLiteral("2026-12-16 09:00:00");

struct Contact
{
    QString phone;
    QString name;
    QString group;
    QString email;
};

QList<Contact> contacts()
{
    QList<Contact> rows;
    for (int i = 0; i < kLines; ++i) {
        rows.append({QStringLiteral("011%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("고객%1").arg(i),
                     QStringLiteral("그룹%1").arg(i % 20), QStringLiteral("c%1@example.com").arg(i)});
    }
    return rows;
}

QString writeContacts(const TestEnvironment &env, const QList<Contact> &rows)
{
    const QString path = env.path() + QStringLiteral("/bench.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    for (const Contact &c : rows) {
        file.write(
            (QStringList{c.phone, c.name, c.group, c.email}.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8());
    }
    return path;
}

double projectMsPerLine(const QString &path)
{
    All_DataBase db;
    AddressBookCard card(db);
    QElapsedTimer timer;
    timer.start();
    card.getContents(path);
    return double(timer.nsecsElapsed()) / 1e6 / kLines;
}

// One request on its own connection, as the account server's protocol has it:
// the text behind its length in two bytes, then the whole reply frame.
bool bareRequest(quint16 port, const QString &text)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(10000)) {
        return false;
    }
    const QByteArray payload = text.toUtf8();
    socket.write(QByteArray(1, char(payload.size() >> 8)) + char(payload.size() & 0xFF) + payload);
    if (!socket.waitForBytesWritten(10000)) {
        return false;
    }
    while (socket.bytesAvailable() < 2) {
        if (!socket.waitForReadyRead(10000)) {
            return false;
        }
    }
    const QByteArray header = socket.read(2);
    const qint64 size = (quint8(header.at(0)) << 8) | quint8(header.at(1));
    while (socket.bytesAvailable() < size) {
        if (!socket.waitForReadyRead(10000)) {
            return false;
        }
    }
    socket.read(size);
    return true;
}

// Binds the values in order and runs the prepared insert.
bool insertRow(QSqlQuery &insert, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        insert.bindValue(i, values[i]);
    }
    return insert.exec();
}

double bareMsPerLine(quint16 port, const QList<Contact> &rows)
{
    const double ms = BareConnection::timeMs(
        [port, &rows](QSqlDatabase &db) {
            QSqlQuery customer(db);
            customer.prepare(QStringLiteral("INSERT INTO cust_mst (user_id, tel_grp, tel_no, cust_name, mail_id, "
                                            "regi_date) VALUES (?, ?, ?, ?, ?, ?)"));
            QSqlQuery group(db);
            group.prepare(
                QStringLiteral("INSERT INTO grp_mst (grp_name, user_id, grp_desc, regi_date) VALUES (?, ?, ?, ?)"));
            QSqlQuery membership(db);
            membership.prepare(
                QStringLiteral("INSERT INTO cust_grp_lst (user_id, tel_grp, tel_no, grp_name, cust_name, "
                               "regi_date) VALUES (?, ?, ?, ?, ?, ?)"));
            QSet<QString> groups;
            bool ok = true;
            for (const Contact &c : rows) {
                const QString tel_grp = c.phone.left(3);
                const QString tel_no = c.phone.mid(3);
                ok = bareRequest(port, QStringLiteral("cmd=in_cust_mst2&user_id=%1&tel_grp=%2&tel_no=%3&cust_name=%4"
                                                      "&mail_id=%5&regi_date=%6")
                                           .arg(kUser, tel_grp, tel_no, c.name, c.email, kLoginTime)) &&
                     ok;
                ok = insertRow(customer, {kUser, tel_grp, tel_no, c.name, c.email, kLoginTime}) && ok;
                ok = bareRequest(port, QStringLiteral("cmd=in_grp_mst&grp_name=%1&user_id=%2&grp_desc=%1&regi_date=%3")
                                           .arg(c.group, kUser, kLoginTime)) &&
                     ok;
                // A line needs the group's row only the first time its group comes up.
                if (!groups.contains(c.group)) {
                    insertRow(group, {c.group, kUser, c.group, kLoginTime});
                    groups.insert(c.group);
                }
                ok = bareRequest(port, QStringLiteral("cmd=in_cust_grp_lst&user_id=%1&tel_grp=%2&tel_no=%3&grp_name=%4"
                                                      "&cust_name=%5&regi_date=%6")
                                           .arg(kUser, tel_grp, tel_no, c.group, c.name, kLoginTime)) &&
                     ok;
                ok = insertRow(membership, {kUser, tel_grp, tel_no, c.group, c.name, kLoginTime}) && ok;
            }
            return ok;
        },
        "the bare import failed");
    return ms / kLines;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment env;
    FakeAccountServer server;
    RecordingBoxes boxes;
    // As in the program: every request keeps the windows alive while it waits.
    LiveWindows liveWindows;
    env.setSetting(QStringLiteral("account/host"), QStringLiteral("127.0.0.1"));
    env.setSetting(QStringLiteral("account/port"), server.port());
    User::userid = kUser;
    User::login_time = kLoginTime;

    const QList<Contact> rows = contacts();
    const QString path = writeContacts(env, rows);
    QList<double> project;
    QList<double> bare;
    for (int run = 0; run < kRuns; ++run) {
        const auto measureProject = [&] {
            env.resetDatabase();
            server.reset();
            boxes.clear();
            project << projectMsPerLine(path);
            const QString summary = boxes.texts().value(boxes.texts().size() - 1);
            if (!summary.contains(QStringLiteral("[%1]").arg(kLines)) || server.requests().size() != 3 * kLines) {
                qFatal("the import did not take every line: %s", qPrintable(summary));
            }
        };
        const auto measureBare = [&] {
            env.resetDatabase();
            server.reset();
            bare << bareMsPerLine(server.port(), rows);
            if (server.requests().size() != 3 * kLines) {
                qFatal("the bare loop did not make every request");
            }
        };
        BenchRow::takeInTurn(run, measureProject, measureBare);
        Trace::flush();
    }
    BenchRow::print(QStringLiteral("contact import, per line"), BenchRow::median(project), BenchRow::median(bare),
                    QStringLiteral("ms"), 1.3);
    return 0;
}
