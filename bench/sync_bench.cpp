// Replacing a 10,000-row table at sign-in: the login-time download's store side
// (the reply cut into records, the user's rows deleted and the new ones inserted
// in one transaction) beside a bare transaction that deletes the same rows and
// inserts the same 10,000 rows with one prepared QSqlQuery on the same ODBC data
// source. A reply of 10,000 records does not fit one account-server frame, so the
// network is left out of both. Medians of several runs, taken in turn.

#include "all_database.h"
#include "bareconnection.h"
#include "benchrow.h"
#include "logindownload.h"
#include "testenvironment.h"
#include "trace.h"
#include "user.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

namespace {

constexpr int kRows = 10000;
constexpr int kRuns = 7;
const QString kUser = QStringLiteral("bench");
constexpr qsizetype kCustomers = 1; // flag position of cust_mst

struct Customer
{
    QString tel_grp;
    QString tel_no;
    QString name;
    QString regi_date;
};

QList<Customer> customers(int run)
{
    QList<Customer> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        rows.append({QStringLiteral("011"), QString::number(1000000 + i), QStringLiteral("고객%1-%2").arg(i).arg(run),
                     QStringLiteral("2026-12-16 09:%1:%2")
                         .arg(i / 600 % 60, 2, 10, QLatin1Char('0'))
                         .arg(i % 60, 2, 10, QLatin1Char('0'))});
    }
    return rows;
}

// The reply as the server sends it: records joined by "&", fields by "=".
QString reply(const QList<Customer> &rows)
{
    QStringList records;
    records.reserve(rows.size());
    for (const Customer &c : rows) {
        records << QStringList{kUser, c.tel_grp, c.tel_no, c.name, c.regi_date + QStringLiteral(".0")}.join(
            QLatin1Char('='));
    }
    return records.join(QLatin1Char('&'));
}

double projectMs(const QString &text)
{
    All_DataBase db;
    QElapsedTimer timer;
    timer.start();
    const auto result = LoginDownload(db).replace(kCustomers, text, kUser);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (result != LoginDownload::Replacement::Replaced) {
        qFatal("the project's replacement failed");
    }
    return ms;
}

double bareMs(const QList<Customer> &rows)
{
    return BareConnection::timeMs(
        [&rows](QSqlDatabase &db) {
            db.transaction();
            QSqlQuery wipe(db);
            wipe.prepare(QStringLiteral("DELETE FROM cust_mst WHERE user_id = ?"));
            wipe.addBindValue(kUser);
            bool ok = wipe.exec();
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT INTO cust_mst (user_id, tel_grp, tel_no, cust_name, regi_date) "
                                          "VALUES (?, ?, ?, ?, ?)"));
            for (const Customer &c : rows) {
                insert.bindValue(0, kUser);
                insert.bindValue(1, c.tel_grp);
                insert.bindValue(2, c.tel_no);
                insert.bindValue(3, c.name);
                insert.bindValue(4, c.regi_date);
                ok = insert.exec() && ok;
            }
            return db.commit() && ok;
        },
        "the bare replacement failed");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestEnvironment env;
    User::userid = kUser;
    // The table starts full, as at a sign-in that replaces it.
    bareMs(customers(-1));
    QList<double> project;
    QList<double> bare;
    for (int run = 0; run < kRuns; ++run) {
        const QList<Customer> rows = customers(run);
        const QString text = reply(rows);
        BenchRow::takeInTurn(
            run, [&] { project << projectMs(text); }, [&] { bare << bareMs(rows); });
        Trace::flush();
    }
    if (env.rows(QStringLiteral("SELECT COUNT(*) FROM cust_mst WHERE user_id = 'bench'")) !=
        QStringList{QString::number(kRows)}) {
        qFatal("the table does not hold the rows");
    }
    BenchRow::print(QStringLiteral("replacing a 10,000-row table at sign-in"), BenchRow::median(project),
                    BenchRow::median(bare), QStringLiteral("ms"), 1.5);
    return 0;
}
