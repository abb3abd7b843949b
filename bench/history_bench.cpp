// The history lists against their size, measured side by side in one run:
// - opening the history card on a long sent list, to the first paint of that list,
//   beside a lazy QSqlQueryModel and QTableView painting the same query;
// - building the main window with a long history beside building it with a short one;
// - a 1,000-recipient send with a long history of the subscriber's own beside the
//   same send with an empty history.
// Usage: history_bench [rows]   (100,000 when not given; fewer for a quick look)

#include "all_database.h"
#include "benchrow.h"
#include "corvella.h"
#include "fakeaccountserver.h"
#include "fakegateway.h"
#include "historycard.h"
#include "livewindows.h"
#include "recorders.h"
#include "testenvironment.h"
#include "user.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

const QString kUser = QStringLiteral("bench");
constexpr int kRepetitions = 7;
// A build takes tens of milliseconds, so more turns steady its median on a busy machine.
constexpr int kBuildRepetitions = 15;
constexpr int kRecipients = 1000;
constexpr int kShortHistory = 1000;
constexpr qint64 kPaintDeadlineMs = 60000;

// The sent list's selection as the card makes it, for the bare view.
const QString kSentListSql =
    QStringLiteral("SELECT a.grp_name, a.cust_name, a.tel_grp, a.tel_no, b.name, c.name, a.msg, a.regi_time "
                   "FROM msg_mst a, code_mst b, code_mst c "
                   "WHERE a.user_id = ? AND a.stat > ? AND a.send_time < ? "
                   "AND b.code_grp = ? AND b.code_valu = a.send_type "
                   "AND c.code_grp = ? AND c.code_valu = a.recv_flag "
                   "ORDER BY a.regi_time DESC, a.rowid");

QString grouped(int n)
{
    return QLocale(QLocale::English).toString(n);
}

// The database file behind the data source: filled here, and kept in copies so that
// the two sides of a row can take turns on their own history.
class History
{
public:
    explicit History(const QString &file) : m_file(file) {}
    ~History() { close(); }

    // The subscriber's history becomes rows sent pieces, a minute apart, 40 syllables each.
    void fill(int rows)
    {
        QSqlDatabase db = open();
        QSqlQuery(db).exec(QStringLiteral("DELETE FROM msg_mst"));
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "INSERT INTO msg_mst (user_id, grp_name, tel_grp, tel_no, sender_no, regi_date, cust_name, msg, send_type, "
            "send_flag, recv_flag, stat, regi_time, send_time, send_no) "
            "VALUES (?, '친구', '011', ?, '0212345678', ?, '홍길동', ?, '0', '1', '1', '2', ?, ?, ?)"));
        const QDateTime start(QDate(2020, 1, 1), QTime(0, 0));
        for (int i = 0; i < rows; ++i) {
            const QString moment = start.addSecs(qint64(i) * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            insert.addBindValue(kUser);
            insert.addBindValue(QStringLiteral("%1").arg(1000000 + i % 9000000));
            insert.addBindValue(moment);
            insert.addBindValue(QString(40, QChar(0xAC00 + i % 2000)));
            insert.addBindValue(moment);
            insert.addBindValue(moment);
            insert.addBindValue(i + 1);
            insert.exec();
        }
        db.commit();
        close();
    }

    // Keeps the file as it is now under the name, to come back to with use().
    void keep(const QString &name) { QFile::copy(m_file, copyPath(name)); }

    // Puts the kept file back; nothing may hold the data source open meanwhile.
    void use(const QString &name)
    {
        close();
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::remove(m_file + suffix);
        }
        QFile::copy(copyPath(name), m_file);
    }

private:
    QString copyPath(const QString &name) const { return m_file + QLatin1Char('.') + name; }

    QSqlDatabase open()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-fill"));
        db.setDatabaseName(m_file);
        db.open();
        return db;
    }

    void close()
    {
        if (QSqlDatabase::contains(QStringLiteral("bench-fill"))) {
            QSqlDatabase::database(QStringLiteral("bench-fill"), false).close();
            QSqlDatabase::removeDatabase(QStringLiteral("bench-fill"));
        }
    }

    QString m_file;
};

// Notes the moment a widget first paints after arm().
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }

    void arm()
    {
        QCoreApplication::processEvents();
        m_painted = false;
        m_timer.start();
    }

    // Milliseconds from arm() to the first paint; -1 when none came in time.
    double waitMs()
    {
        while (!m_painted && m_timer.elapsed() < kPaintDeadlineMs) {
            QCoreApplication::processEvents();
        }
        return m_painted ? double(m_paintNs) / 1e6 : -1;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            m_paintNs = m_timer.nsecsElapsed();
        }
        return false;
    }

private:
    QElapsedTimer m_timer;
    qint64 m_paintNs = 0;
    bool m_painted = false;
};

QPushButton *button(QWidget &window, const char *name)
{
    return window.findChild<QPushButton *>(QString::fromLatin1(name));
}

// Pressing the history button with the sent list's tab current, to its first paint.
double openHistoryMs(Corvella &window, PaintWatch &watch)
{
    button(window, "cm_jbtn_info")->click();
    watch.arm();
    button(window, "cm_jbtn_list")->click();
    return watch.waitMs();
}

// setQuery on a lazy model already shown in a view of the same size, to its first paint.
double bareViewMs(QTableView &view, QSqlQueryModel &model, PaintWatch &watch)
{
    watch.arm();
    // Like the card, it replaces the reading it holds.
    model.clear();
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("bench-bare")));
    query.prepare(kSentListSql);
    for (const QString &value :
         {kUser, QStringLiteral("0"), All_DataBase::now(), QStringLiteral("420"), QStringLiteral("410")}) {
        query.addBindValue(value);
    }
    query.exec();
    model.setQuery(std::move(query));
    view.viewport()->update();
    return watch.waitMs();
}

void firstPaintRow(History &history, int rows)
{
    history.use(QStringLiteral("large"));
    Corvella window;
    window.setVisible(true);
    window.historyCard()->findChild<QTabWidget *>(QStringLiteral("list_JTabbedPane1"))->setCurrentIndex(1);
    PaintWatch cardWatch(window.historyCard()->findChild<QTableView *>(QStringLiteral("list_JTable2"))->viewport());

    QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("bench-bare"));
    bare.setDatabaseName(QStringLiteral("corvdb"));
    bare.open();
    {
        QSqlQueryModel model;
        QTableView view;
        view.setModel(&model);
        view.resize(317, 212);
        view.show();
        PaintWatch bareWatch(view.viewport());

        openHistoryMs(window, cardWatch); // both once to warm the page cache
        bareViewMs(view, model, bareWatch);
        QList<double> project;
        QList<double> baseline;
        for (int i = 0; i < kRepetitions; ++i) {
            project << openHistoryMs(window, cardWatch);
            baseline << bareViewMs(view, model, bareWatch);
        }
        BenchRow::print(QStringLiteral("history list of %1 rows, open to first paint").arg(grouped(rows)),
                        BenchRow::median(project), BenchRow::median(baseline), QStringLiteral("ms"), 2.0);
    }
    bare.close();
    bare = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-bare"));
}

double buildMs()
{
    QElapsedTimer timer;
    timer.start();
    Corvella window;
    return double(timer.nsecsElapsed()) / 1e6;
}

void buildRow(History &history, int rows)
{
    QList<double> small;
    QList<double> large;
    // Taking turns, so that a change of the machine's load meets both sides alike.
    for (int i = -1; i < kBuildRepetitions; ++i) { // the first turn warms up
        history.use(QStringLiteral("small"));
        const double smallMs = buildMs();
        history.use(QStringLiteral("large"));
        const double largeMs = buildMs();
        if (i >= 0) {
            small << smallMs;
            large << largeMs;
        }
    }
    BenchRow::print(
        QStringLiteral("main window build, %1 vs %2 history rows").arg(grouped(rows), grouped(kShortHistory)),
        BenchRow::median(large), BenchRow::median(small), QStringLiteral("ms"), 1.2);
}

// One send of a one-piece message to kRecipients typed numbers from the message card,
// after the subscriber has looked at the history card once.
double sendMs(FakeGateway &gateway)
{
    QStringList numbers;
    for (int i = 0; i < kRecipients; ++i) {
        numbers << QStringLiteral("011%1").arg(i, 7, 10, QLatin1Char('0'));
    }
    Corvella window;
    button(window, "cm_jbtn_list")->click();
    button(window, "cm_jbtn_message")->click();
    window.msg_jtxt_sender()->setText(QStringLiteral("0212345678"));
    window.msg_jtxt_reciever()->setText(numbers.join(QLatin1Char(',')));
    window.msg_jtxta_message()->setPlainText(QStringLiteral("bench"));
    window.setBalance(QStringLiteral("100000000"));
    gateway.clear();

    QElapsedTimer timer;
    timer.start();
    window.send_msg();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The send reads the highest send number once; with its index it must not grow with the history.
double maxSendNoUs()
{
    constexpr int kReads = 200;
    double us = 0;
    {
        All_DataBase db;
        db.getMsgMst_Max();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kReads; ++i) {
            db.getMsgMst_Max();
        }
        us = double(timer.nsecsElapsed()) / 1e3 / kReads;
    }
    return us;
}

void sendRow(History &history, FakeGateway &gateway, int rows)
{
    QList<double> empty;
    QList<double> full;
    for (int i = -1; i < kRepetitions; ++i) {
        history.use(QStringLiteral("empty"));
        const double emptyMs = sendMs(gateway);
        history.use(QStringLiteral("large"));
        const double fullMs = sendMs(gateway);
        if (i >= 0) {
            empty << emptyMs;
            full << fullMs;
        }
    }
    history.use(QStringLiteral("empty"));
    const double emptyMaxUs = maxSendNoUs();
    history.use(QStringLiteral("large"));
    const double fullMaxUs = maxSendNoUs();
    QTextStream(stdout) << QStringLiteral("highest send number read: %1 us with %2 rows, %3 us with none\n")
                               .arg(fullMaxUs, 0, 'f', 1)
                               .arg(grouped(rows))
                               .arg(emptyMaxUs, 0, 'f', 1);
    BenchRow::print(QStringLiteral("%1-recipient send, %2 vs 0 history rows").arg(grouped(kRecipients), grouped(rows)),
                    BenchRow::median(full), BenchRow::median(empty), QStringLiteral("ms"), 1.5);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(QString::fromLocal8Bit(argv[1]).toInt(), kShortHistory) : 100000;

    TestEnvironment env;
    FakeGateway gateway;
    FakeAccountServer account;
    RecordingBoxes boxes;
    // As in the program: every request keeps the windows alive while it waits.
    LiveWindows liveWindows;
    RecordingLauncher launcher;
    env.setSetting(QStringLiteral("gateway/port"), gateway.port());
    env.setSetting(QStringLiteral("account/port"), account.port());
    User::userid = kUser;
    User::user_telphone = QStringLiteral("0119998888");
    User::user_price = QStringLiteral("20");

    History history(env.databaseFile());
    history.keep(QStringLiteral("empty"));
    history.fill(kShortHistory);
    history.keep(QStringLiteral("small"));
    history.fill(rows);
    history.keep(QStringLiteral("large"));

    firstPaintRow(history, rows);
    buildRow(history, rows);
    sendRow(history, gateway, rows);
    QStringList shown = boxes.texts();
    shown.removeDuplicates();
    QTextStream(stdout) << "boxes: " << shown.join(QStringLiteral(" / ")) << '\n';
    return 0;
}
