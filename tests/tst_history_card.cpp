/*
 * Checks the history card's three lists against a freshly reset database and a fake account
 * server: reservations, sent messages and group members. log, logMany and member insert rows
 * directly. The tests then build an All_DataBase and a HistoryCard, call reload and compare model
 * cells, deletions made through the card's buttons, exported text files and block-wise reading.
 * The clock, message boxes and URL launcher are recording fakes, so each test reads what would
 * have been shown or opened. init empties the database, the export folder and these records before
 * each test, and logs in the subscriber whose rows the lists must show.
 */
#include "addressbookcard.h"
#include "all_database.h"
#include "codec.h"
#include "corvella.h"
#include "fakeaccountserver.h"
#include "historycard.h"
#include "historymodels.h"
#include "recorders.h"
#include "stringtreemodel.h"
#include "tablemodel1.h"
#include "testenvironment.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <unistd.h>

namespace {

// The subscriber init logs in. Rows stored under kOther must never appear in any list.
const QString kUser = QStringLiteral("kim");
const QString kOther = QStringLiteral("lee");
// Text expected in the notice box when a request to the account server gets no answer.
const QString kOffline = QStringLiteral("서버 시스템을 점검중입니다.잠시 후 접속하세요");
// Start moment of the fixed clock, restored by init.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0, 0));

// One message-log row as the send card and the reminder window write it.
struct LogRow
{
    QString user = kUser;
    QString group = QStringLiteral("친구");
    QString prefix = QStringLiteral("011");
    QString number = QStringLiteral("1234567");
    QString name = QStringLiteral("홍길동");
    QString msg = QStringLiteral("안녕하세요");
    // Kind 0 is shown as 즉시, 1 as 예약 and 2 as 기념일. Kinds without a label, such as 7, appear in no
    // list.
    QString sendType = QStringLiteral("0");
    // recvFlag and stat together choose the status label: 1 and 2 show 전송성공, 2 and 1 show 전송실패, 0
    // and 3 show 미전송.
    QString recvFlag = QStringLiteral("1");
    QString stat = QStringLiteral("2");
    QString resvTime; // null for an immediate message
    QString regiTime = QStringLiteral("2026-12-16 09:00:00");
    QString sendTime; // the registration moment when null
};

// row.cells holds only the text columns, without the tick. An 8-column sent list therefore yields
// 7 fields per row.
QStringList cells(const CheckableTableModel &model)
{
    QStringList rows;
    for (const CheckableTableModel::Row &row : model.rows()) {
        rows << row.cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The marker returned for a missing file can equal no expected content, so a file that was never
// written fails the comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

// Byte order mark that starts an export written as UTF-8.
const QByteArray kByteOrderMark("\xEF\xBB\xBF");

} // namespace

class TestHistoryCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void reservationBecomesSentOnceItsMomentPasses_data();
    void reservationBecomesSentOnceItsMomentPasses();
    void listsShowCodeLabelsAndOnlyTheSubscribersRows();
    void deletingTickedSentRows_data();
    void deletingTickedSentRows();
    void memberDeleteFollowsTheRequest_data();
    void memberDeleteFollowsTheRequest();
    void exportWritesTheListAndOpensIt_data();
    void exportWritesTheListAndOpensIt();
    void exportEncoding_data();
    void exportEncoding();
    void exportWithoutHandlerSaysWhereTheFileIs();
    void unwritableExportWarnsAndOpensNothing_data();
    void unwritableExportWarnsAndOpensNothing();
    void longListIsReadInBlocks();
    void exportCoversRowsNotReadYet();
    void failedReadKeepsTheWholeList_data();
    void failedReadKeepsTheWholeList();
    void mainWindowReadsListsOnlyInView();
    void mainWindowReloadsAndMemberDeleteReachesAddressBook();
    void modelsAreConsistent();

private:
    void log(const LogRow &row);
    void member(const QString &user, const QString &group, const QString &prefix, const QString &number,
                const QString &name, const QString &mail);
    void tick(CheckableTableModel &model, int row);
    // count sent rows "m1" (newest) to "m<count>", a minute apart.
    void logMany(int count);
    // Stops the whole run on a wrong object name, since a null widget would otherwise crash later
    // with no hint of the cause.
    template <typename T> T *find(QWidget &card, const QString &name)
    {
        T *widget = card.findChild<T *>(name);
        if (!widget) {
            qFatal("no control %s", qPrintable(name));
        }
        return widget;
    }
    // Export folder inside the environment's directory. init deletes it and points paths/export at
    // it.
    QString exportFolder() const { return QDir(m_env.path()).filePath(QStringLiteral("export")); }

    TestEnvironment m_env;
    FakeAccountServer m_server;
    RecordingBoxes m_boxes;
    RecordingLauncher m_launcher;
    // Clock the card reads to decide whether a reservation's moment has passed. Tests move it by
    // assigning moment.
    FixedClock m_clock{kNow};
};

void TestHistoryCard::initTestCase()
{
    // The account server is set once for the whole case. init only resets its record.
    QVERIFY(m_server.port() != 0);
    m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("127.0.0.1"));
    m_env.setSetting(QStringLiteral("account/port"), m_server.port());
}

void TestHistoryCard::init()
{
    QVERIFY(m_env.resetDatabase());
    // A request still in flight from the previous test must finish before the reset, or it would
    // be counted here.
    QVERIFY(m_server.waitUntilIdle());
    m_server.reset();
    m_boxes.clear();
    m_launcher.urls.clear();
    m_clock.moment = kNow;
    // removeRecursively also returns true when the folder is absent, which is the usual case on
    // the first test.
    QVERIFY(QDir(exportFolder()).removeRecursively());
    m_env.setSetting(QStringLiteral("paths/export"), exportFolder());
    // The lists show only rows of this user.
    User::userid = kUser;
    User::login_time = QStringLiteral("2026-12-16 09:00:00");
}

// regiTime fills both regi_date and regi_time, and send_time falls back to it when unset. A null
// resvTime is bound as a typed null variant so the column holds NULL rather than an empty string.
void TestHistoryCard::log(const LogRow &row)
{
    QVERIFY(m_env.exec(
        QStringLiteral("INSERT INTO msg_mst (user_id, grp_name, tel_grp, tel_no, sender_no, regi_date, cust_name, msg, "
                       "send_type, send_flag, recv_flag, stat, resv_time, regi_time, send_time, send_no) "
                       "VALUES (?, ?, ?, ?, '0111111111', ?, ?, ?, ?, '1', ?, ?, ?, ?, ?, 1)"),
        {row.user, row.group, row.prefix, row.number, row.regiTime, row.name, row.msg, row.sendType, row.recvFlag,
         row.stat, row.resvTime.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(row.resvTime),
         row.regiTime, row.sendTime.isNull() ? row.regiTime : row.sendTime}));
}

// cust_mst uses INSERT OR IGNORE, so the same customer can join a second group without a failing
// insert. The membership row is always added.
void TestHistoryCard::member(const QString &user, const QString &group, const QString &prefix, const QString &number,
                             const QString &name, const QString &mail)
{
    QVERIFY(m_env.exec(QStringLiteral("INSERT OR IGNORE INTO cust_mst (user_id, tel_grp, tel_no, cust_name, mail_id, "
                                      "regi_date) VALUES (?, ?, ?, ?, ?, '2026-12-01 00:00:00')"),
                       {user, prefix, number, name, mail}));
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO cust_grp_lst VALUES (?, ?, ?, ?, ?, '2026-12-01 00:00:00')"),
                       {user, prefix, number, group, name}));
}

void TestHistoryCard::tick(CheckableTableModel &model, int row)
{
    QVERIFY(model.setData(model.index(row, 0), Qt::Checked, Qt::CheckStateRole));
}

// The recursive CTE numbers the rows 1 to count. Row i is registered i minutes before 09:00, so m1
// is the newest: m3, for example, sits three minutes earlier than the base time. send_no is i.
void TestHistoryCard::logMany(int count)
{
    QVERIFY(m_env.exec(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO msg_mst (user_id, grp_name, tel_grp, tel_no, sender_no, regi_date, cust_name, msg, "
            "send_type, send_flag, recv_flag, stat, regi_time, send_time, send_no) "
            "SELECT ?, '친구', '011', '1234567', '0111111111', t, '홍길동', 'm' || i, '0', '1', '1', '2', t, t, i "
            "FROM (SELECT i, datetime('2026-12-16 09:00:00', '-' || i || ' minutes') AS t FROM n)"),
        {count, kUser}));
}

// The reservation stays in the reservation list up to and including its own second and moves to
// the sent list one second later.
void TestHistoryCard::reservationBecomesSentOnceItsMomentPasses_data()
{
    QTest::addColumn<QDateTime>("later");
    QTest::addColumn<bool>("reserved");
    QTest::newRow("a second before") << QDateTime(QDate(2026, 12, 16), QTime(11, 59, 59)) << true;
    QTest::newRow("at the moment") << QDateTime(QDate(2026, 12, 16), QTime(12, 0, 0)) << true;
    QTest::newRow("a second after") << QDateTime(QDate(2026, 12, 16), QTime(12, 0, 1)) << false;
    QTest::newRow("next year") << QDateTime(QDate(2027, 1, 2), QTime(0, 0, 0)) << false;
}

void TestHistoryCard::reservationBecomesSentOnceItsMomentPasses()
{
    QFETCH(QDateTime, later);
    QFETCH(bool, reserved);
    LogRow row;
    row.sendType = QStringLiteral("1");
    row.resvTime = QStringLiteral("2026-12-16 12:00:00");
    // send_time equals the reservation moment. The sent row still shows the registration time, as
    // sentRow shows.
    row.sendTime = row.resvTime;
    log(row);

    All_DataBase db;
    HistoryCard card(db);
    card.reload(true);
    const QString reservedRow = QStringLiteral("2026-12-16 12:00:00|예약|홍길동|0111234567|안녕하세요");
    const QString sentRow = QStringLiteral("친구|홍길동|0111234567|예약|전송성공|안녕하세요|2026-12-16 09:00:00");
    // At the start the clock is at 10:00, two hours before the reservation.
    QCOMPARE(cells(*card.myModel()), QStringList{reservedRow});
    QCOMPARE(cells(*card.myModel2()), QStringList{});

    // The lists do not follow the clock by themselves, only at the next re-read.
    m_clock.moment = later;
    QCOMPARE(cells(*card.myModel()), QStringList{reservedRow});
    card.reload(false);
    QCOMPARE(cells(*card.myModel()), reserved ? QStringList{reservedRow} : QStringList{});
    QCOMPARE(cells(*card.myModel2()), reserved ? QStringList{} : QStringList{sentRow});
}

// Of all the rows logged below, only the subscriber's rows whose kind and status have labels reach
// the lists. The sent list is ordered newest registration first.
void TestHistoryCard::listsShowCodeLabelsAndOnlyTheSubscribersRows()
{
    LogRow accepted;
    accepted.regiTime = QStringLiteral("2026-12-16 08:00:00");
    log(accepted);
    LogRow refused = accepted;
    refused.msg = QStringLiteral("거절");
    refused.recvFlag = QStringLiteral("2");
    refused.stat = QStringLiteral("1");
    refused.regiTime = QStringLiteral("2026-12-16 09:30:00");
    log(refused);
    LogRow taken = accepted;
    taken.msg = QStringLiteral("외부");
    // A row with no group still shows, with an empty first cell.
    taken.group = QString();
    taken.sendType = QStringLiteral("2");
    taken.recvFlag = QStringLiteral("0");
    taken.stat = QStringLiteral("3");
    taken.regiTime = QStringLiteral("2026-12-15 08:00:00");
    log(taken);
    LogRow reminder = accepted;
    reminder.msg = QStringLiteral("생일");
    reminder.sendType = QStringLiteral("2");
    reminder.recvFlag = QStringLiteral("0");
    reminder.stat = QStringLiteral("0");
    // Kind 2 with a future reservation time is a reminder and appears in the reservation list
    // labelled 기념일.
    reminder.resvTime = QStringLiteral("2026-12-20 09:00:00");
    reminder.sendTime = reminder.resvTime;
    log(reminder);
    // Neither list: queued, unknown gateway answer, kind without a label.
    LogRow queued = accepted;
    queued.msg = QStringLiteral("대기");
    queued.stat = QStringLiteral("0");
    log(queued);
    LogRow unknownAnswer = accepted;
    unknownAnswer.msg = QStringLiteral("응답5");
    unknownAnswer.recvFlag = QStringLiteral("5");
    // stat is an empty string, which matches no status label.
    unknownAnswer.stat = QString(QLatin1String(""));
    log(unknownAnswer);
    for (LogRow noKind : {accepted, reminder}) {
        noKind.msg = QStringLiteral("종류없음");
        noKind.sendType = QStringLiteral("7");
        log(noKind);
    }
    // Another subscriber's rows look exactly like the subscriber's own.
    for (LogRow other : {accepted, reminder}) {
        other.user = kOther;
        other.msg = QStringLiteral("남의 것");
        log(other);
    }
    // The first member has a mail address. The second has none and shows 없음 in the list.
    member(kUser, QStringLiteral("A"), QStringLiteral("016"), QStringLiteral("2222222"), QStringLiteral("x"),
           QStringLiteral("x@mail.kr"));
    member(kUser, QStringLiteral("B"), QStringLiteral("011"), QStringLiteral("1111111"), QStringLiteral("y"),
           QString());
    member(kOther, QStringLiteral("A"), QStringLiteral("017"), QStringLiteral("3333333"), QStringLiteral("z"),
           QString());
    // Another subscriber's customer under the subscriber's own member's number.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO cust_mst (user_id, tel_grp, tel_no, cust_name, mail_id) "
                                      "VALUES (?, '016', '2222222', 'x', 'lee@mail.kr')"),
                       {kOther}));
    // A membership whose customer has another prefix with the same rest of the number.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO cust_grp_lst VALUES (?, '019', '2222222', 'A', 'w', '')"), {kUser}));

    All_DataBase db;
    HistoryCard card(db);
    card.reload(true);
    QCOMPARE(cells(*card.myModel()), QStringList{QStringLiteral("2026-12-20 09:00:00|기념일|홍길동|0111234567|생일")});
    QCOMPARE(cells(*card.myModel2()),
             (QStringList{QStringLiteral("친구|홍길동|0111234567|즉시|전송실패|거절|2026-12-16 09:30:00"),
                          QStringLiteral("친구|홍길동|0111234567|즉시|전송성공|안녕하세요|2026-12-16 08:00:00"),
                          QStringLiteral("|홍길동|0111234567|기념일|미전송|외부|2026-12-15 08:00:00")}));
    QCOMPARE(cells(*card.myModel3()),
             (QStringList{QStringLiteral("A|x|0162222222|x@mail.kr"), QStringLiteral("B|y|0111111111|없음")}));
    // The card opens on the reservation tab.
    QCOMPARE(find<QTabWidget>(card, QStringLiteral("list_JTabbedPane1"))->currentIndex(), 0);
}

// ticked holds list positions: 0 and 1 are the two pieces, 2 the other recipient, 3 the earlier
// row and 4 the row without a group. left holds the msg_mst rows that remain, in insertion order,
// as prefix, number, text and registration time.
void TestHistoryCard::deletingTickedSentRows_data()
{
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QStringList>("left");
    const QString other = QStringLiteral("016|7654321|다른 사람|2026-12-16 09:00:00");
    const QString earlier = QStringLiteral("011|1234567|어제|2026-12-15 09:00:00");
    const QString foreign = QStringLiteral("011|1234567|남의 것|2026-12-16 09:00:00");
    const QString noGroup = QStringLiteral("011|1234567|그룹 없음|2026-12-14 09:00:00");
    // List order: the two pieces and the other recipient (same second), then earlier, then no group.
    QTest::newRow("nothing ticked") << QList<int>{}
                                    << QStringList{QStringLiteral("011|1234567|조각1|2026-12-16 09:00:00"),
                                                   QStringLiteral("011|1234567|조각2|2026-12-16 09:00:00"),
                                                   other,
                                                   earlier,
                                                   foreign,
                                                   noGroup};
    // Ticking one piece also removes its twin, which has the same recipient and the same
    // registration second.
    QTest::newRow("one piece takes its twin") << QList<int>{1} << QStringList{other, earlier, foreign, noGroup};
    QTest::newRow("other recipient and earlier")
        << QList<int>{2, 3}
        << QStringList{QStringLiteral("011|1234567|조각1|2026-12-16 09:00:00"),
                       QStringLiteral("011|1234567|조각2|2026-12-16 09:00:00"), foreign, noGroup};
    QTest::newRow("row without group") << QList<int>{4}
                                       << QStringList{QStringLiteral("011|1234567|조각1|2026-12-16 09:00:00"),
                                                      QStringLiteral("011|1234567|조각2|2026-12-16 09:00:00"), other,
                                                      earlier, foreign};
}

void TestHistoryCard::deletingTickedSentRows()
{
    QFETCH(QList<int>, ticked);
    QFETCH(QStringList, left);
    LogRow piece;
    piece.msg = QStringLiteral("조각1");
    log(piece);
    piece.msg = QStringLiteral("조각2");
    log(piece);
    LogRow other;
    other.number = QStringLiteral("7654321");
    other.prefix = QStringLiteral("016");
    other.name = QStringLiteral("김철수");
    other.msg = QStringLiteral("다른 사람");
    log(other);
    LogRow earlier;
    earlier.msg = QStringLiteral("어제");
    earlier.regiTime = QStringLiteral("2026-12-15 09:00:00");
    log(earlier);
    LogRow foreign;
    foreign.user = kOther;
    foreign.msg = QStringLiteral("남의 것");
    log(foreign);
    LogRow noGroup;
    noGroup.group = QString();
    noGroup.msg = QStringLiteral("그룹 없음");
    noGroup.regiTime = QStringLiteral("2026-12-14 09:00:00");
    log(noGroup);

    All_DataBase db;
    HistoryCard card(db);
    card.reload(true);
    // Five rows are shown out of the six logged, because the other subscriber's row is hidden.
    QCOMPARE(card.myModel2()->rowCount(), 5);
    for (int row : ticked) {
        tick(*card.myModel2(), row);
    }
    find<QPushButton>(card, QStringLiteral("list_btn_Del2"))->click();

    QCOMPARE(m_env.rows(QStringLiteral("SELECT tel_grp, tel_no, msg, regi_time FROM msg_mst ORDER BY rowid")), left);
    // The remaining list leaves out the other subscriber's row, which is still in the table, hence
    // one fewer than left.
    QCOMPARE(card.myModel2()->rowCount(), int(left.size()) - 1);
    for (const CheckableTableModel::Row &row : card.myModel2()->rows()) {
        // The list is re-read after deleting, so no tick survives.
        QVERIFY(!row.ticked);
    }
    QCOMPARE(m_boxes.texts(), QStringList{});
    // Deleting sent rows works only on the local table: no box appears and no server request is
    // made.
    QCOMPARE(m_server.requestTexts(), QStringList{});
}

void TestHistoryCard::memberDeleteFollowsTheRequest_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("server answers") << true;
    QTest::newRow("server closes without reply") << false;
}

// Each ticked membership sends one request with its group and customer name, in list order, before
// the local row goes. When a request fails, the remaining ones are not sent. Customers are never
// deleted.
void TestHistoryCard::memberDeleteFollowsTheRequest()
{
    QFETCH(bool, answered);
    member(kUser, QStringLiteral("A"), QStringLiteral("016"), QStringLiteral("2222222"), QStringLiteral("x"),
           QString());
    member(kUser, QStringLiteral("A"), QStringLiteral("011"), QStringLiteral("1111111"), QStringLiteral("y"),
           QString());
    member(kUser, QStringLiteral("B"), QStringLiteral("016"), QStringLiteral("2222222"), QStringLiteral("x"),
           QString());
    m_server.enqueue(answered ? FakeAccountServer::Action::emptyFrame()
                              : FakeAccountServer::Action::closeWithoutReply());
    const QStringList before =
        m_env.rows(QStringLiteral("SELECT grp_name, tel_grp, tel_no FROM cust_grp_lst ORDER BY rowid"));

    All_DataBase db;
    HistoryCard card(db);
    card.reload(true);
    // The spy is created after reload, so only the deletion's request to reload the address book
    // is counted. It fires once whether the server answered or not.
    QSignalSpy addressBookReloads(&card, &HistoryCard::addressBookReloadRequested);
    QCOMPARE(cells(*card.myModel3()),
             (QStringList{QStringLiteral("A|x|0162222222|없음"), QStringLiteral("A|y|0111111111|없음"),
                          QStringLiteral("B|x|0162222222|없음")}));
    // Positions 0 and 2 are customer x in groups A and B, leaving y in A.
    tick(*card.myModel3(), 0);
    tick(*card.myModel3(), 2);
    find<QPushButton>(card, QStringLiteral("list_btn_Del3"))->click();

    const QStringList after =
        m_env.rows(QStringLiteral("SELECT grp_name, tel_grp, tel_no FROM cust_grp_lst ORDER BY rowid"));
    if (answered) {
        QCOMPARE(m_server.requestTexts(),
                 (QStringList{QStringLiteral("cmd=del_cust_grp_lst&user_id=kim&grp_name=A&cust_name=x"),
                              QStringLiteral("cmd=del_cust_grp_lst&user_id=kim&grp_name=B&cust_name=x")}));
        QCOMPARE(after, QStringList{QStringLiteral("A|011|1111111")});
        QCOMPARE(cells(*card.myModel3()), QStringList{QStringLiteral("A|y|0111111111|없음")});
        QCOMPARE(m_boxes.texts(), QStringList{});
    } else {
        // The first request failed: it and everything after it stay as they were.
        QCOMPARE(m_server.requestTexts(),
                 QStringList{QStringLiteral("cmd=del_cust_grp_lst&user_id=kim&grp_name=A&cust_name=x")});
        QCOMPARE(after, before);
        QCOMPARE(m_boxes.texts(), QStringList{kOffline});
        QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    }
    // The customers themselves stay.
    QCOMPARE(m_env.rows(QStringLiteral("SELECT COUNT(*) FROM cust_mst")), QStringList{QStringLiteral("2")});
    QCOMPARE(addressBookReloads.count(), 1);
}

// Each exported line ends with a tab and then CR LF. Tabs and line breaks inside a cell become
// spaces: a name with a tab gives one space, and a text with CR LF then a tab gives two spaces and
// one space.
void TestHistoryCard::exportWritesTheListAndOpensIt_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("expected");
    QTest::newRow("reservation list") << QStringLiteral("list_btn_Down") << QStringLiteral("a_Corvella.txt") << false
                                      << QStringLiteral(
                                             "예약일시\t예약종류\t수신자\t수신번호\t메시지\t\r\n"
                                             "2026-12-20 09:00:00\t예약\t홍 길동\t0111234567\t첫 줄  둘째 셋\t\r\n");
    QTest::newRow("sent list") << QStringLiteral("list_btn_Down2") << QStringLiteral("b_Corvella.txt") << false
                               << QStringLiteral(
                                      "그룹명\t고객명\t전화번호\t메시지종류\t전송상태\t메시지\t등록일시\t\r\n"
                                      "친구\t홍 길동\t0111234567\t즉시\t전송성공\t첫 줄  둘째 셋\t"
                                      "2026-12-16 09:00:00\t\r\n");
    QTest::newRow("member list") << QStringLiteral("list_btn_Down3") << QStringLiteral("c_Corvella.txt") << false
                                 << QStringLiteral("그룹명\t고객명\t전화번호\t이메일주소\t\r\n"
                                                   "A\tx\t0162222222\tx@mail.kr\t\r\n"
                                                   "B\ty\t0111111111\t없음\t\r\n");
    // An empty list still writes its header line.
    QTest::newRow("empty reservation list")
        << QStringLiteral("list_btn_Down") << QStringLiteral("a_Corvella.txt") << true
        << QStringLiteral("예약일시\t예약종류\t수신자\t수신번호\t메시지\t\r\n");
    QTest::newRow("empty member list") << QStringLiteral("list_btn_Down3") << QStringLiteral("c_Corvella.txt") << true
                                       << QStringLiteral("그룹명\t고객명\t전화번호\t이메일주소\t\r\n");
}

void TestHistoryCard::exportWritesTheListAndOpensIt()
{
    QFETCH(QString, button);
    QFETCH(QString, fileName);
    QFETCH(bool, empty);
    QFETCH(QString, expected);
    if (!empty) {
        LogRow sent;
        sent.name = QStringLiteral("홍\t길동");
        sent.msg = QStringLiteral("첫 줄\r\n둘째\t셋");
        log(sent);
        LogRow reserved = sent;
        reserved.sendType = QStringLiteral("1");
        reserved.resvTime = QStringLiteral("2026-12-20 09:00:00");
        reserved.sendTime = reserved.resvTime;
        log(reserved);
        member(kUser, QStringLiteral("A"), QStringLiteral("016"), QStringLiteral("2222222"), QStringLiteral("x"),
               QStringLiteral("x@mail.kr"));
        member(kUser, QStringLiteral("B"), QStringLiteral("011"), QStringLiteral("1111111"), QStringLiteral("y"),
               QString());
    }
    // An earlier export of the tab is replaced as a whole.
    QVERIFY(QDir().mkpath(exportFolder()));
    const QString path = QDir(exportFolder()).filePath(fileName);
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // 4096 bytes is more than any expected content, so leftovers would show if the export kept
        // the old file's tail.
        earlier.write(QByteArray(4096, 'x'));
    }

    All_DataBase db;
    HistoryCard card(db);
    card.reload(true);
    find<QPushButton>(card, button)->click();

    // The file holds the CP949 form of the expected text.
    QCOMPARE(readFile(path), Codec::toCp949(expected));
    // The written file is opened once through the launcher, as a local file URL.
    QCOMPARE(m_launcher.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(m_boxes.texts(), QStringList{});
}

// A single character with no CP949 code switches the whole file to UTF-8 with a byte order mark. A
// literal question mark, by contrast, keeps the file in CP949.
void TestHistoryCard::exportEncoding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QByteArray>("expected");
    const QString header = QStringLiteral("그룹명\t고객명\t전화번호\t이메일주소\t\r\n");
    // "그룹명" B1D7 B7EC B8ED and "똠" 8C63 in the code page, as iconv writes them.
    QTest::newRow("syllables of the code page")
        << QStringLiteral("똠") << QStringLiteral("a@b.kr")
        << QByteArray("\xB1\xD7\xB7\xEC\xB8\xED\t") + Codec::toCp949(header).mid(7) +
               QByteArray("A\t\x8C\x63\t0162222222\ta@b.kr\t\r\n");
    QTest::newRow("emoji: whole file UTF-8")
        << QStringLiteral("민수😀") << QStringLiteral("a@b.kr")
        << kByteOrderMark + (header + QStringLiteral("A\t민수😀\t0162222222\ta@b.kr\t\r\n")).toUtf8();
    QTest::newRow("accented letter: whole file UTF-8")
        << QStringLiteral("x") << QStringLiteral("josé@b.kr")
        << kByteOrderMark + (header + QStringLiteral("A\tx\t0162222222\tjosé@b.kr\t\r\n")).toUtf8();
    QTest::newRow("question mark stays in the code page")
        << QStringLiteral("누구?") << QStringLiteral("a@b.kr")
        << Codec::toCp949(header + QStringLiteral("A\t누구?\t0162222222\ta@b.kr\t\r\n"));
}

void TestHistoryCard::exportEncoding()
{
    QFETCH(QString, name);
    QFETCH(QString, mail);
    QFETCH(QByteArray, expected);
    member(kUser, QStringLiteral("A"), QStringLiteral("016"), QStringLiteral("2222222"), name, mail);

    All_DataBase db;
    HistoryCard card(db);
    card.reload(true);
    CapturedOutput out(STDOUT_FILENO);
    find<QPushButton>(card, QStringLiteral("list_btn_Down3"))->click();
    const QByteArray traced = out.text();

    const QString path = QDir(exportFolder()).filePath(QStringLiteral("c_Corvella.txt"));
    QCOMPARE(readFile(path), expected);
    const bool fallback = expected.startsWith(kByteOrderMark);
    // The trace mentions UTF-8 exactly when the export fell back to it.
    QVERIFY2(traced.contains("UTF-8") == fallback, traced.constData());
    QCOMPARE(m_launcher.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
}

// When the launcher reports failure, the file stays written and an information box gives its
// absolute path.
void TestHistoryCard::exportWithoutHandlerSaysWhereTheFileIs()
{
    log(LogRow());
    m_launcher.succeed = false;

    All_DataBase db;
    HistoryCard card(db);
    card.reload(true);
    find<QPushButton>(card, QStringLiteral("list_btn_Down2"))->click();
    // Restored at once so the shared launcher succeeds again for later checks.
    m_launcher.succeed = true;

    const QString path = QDir(exportFolder()).filePath(QStringLiteral("b_Corvella.txt"));
    QVERIFY(QFileInfo(path).isAbsolute());
    QCOMPARE(m_launcher.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(m_boxes.boxes.size(), 1);
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    QVERIFY(m_boxes.boxes.first().icon == MessageBoxes::Icon::Information);
    QCOMPARE(m_boxes.boxes.first().text, QStringLiteral("파일이 저장되었습니다.\n") + path);
    // The export is complete even though nothing could open it.
    QVERIFY(readFile(path).endsWith("2026-12-16 09:00:00\t\r\n"));
}

void TestHistoryCard::unwritableExportWarnsAndOpensNothing_data()
{
    QTest::addColumn<bool>("folderIsFile");
    QTest::newRow("export folder is a file") << true;
    QTest::newRow("file name taken by a folder") << false;
}

// In both rows the file cannot be created. The card shows one warning and opens nothing.
void TestHistoryCard::unwritableExportWarnsAndOpensNothing()
{
    QFETCH(bool, folderIsFile);
    QString folder = exportFolder();
    if (folderIsFile) {
        folder = QDir(m_env.path()).filePath(QStringLiteral("plain-file"));
        QFile plain(folder);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        // The export path lies beneath a regular file, so the folder cannot be created.
        m_env.setSetting(QStringLiteral("paths/export"), folder + QStringLiteral("/export"));
    } else {
        // A folder takes the exact path the sent-list export would write.
        QVERIFY(QDir().mkpath(QDir(folder).filePath(QStringLiteral("b_Corvella.txt"))));
    }

    All_DataBase db;
    HistoryCard card(db);
    card.reload(true);
    find<QPushButton>(card, QStringLiteral("list_btn_Down2"))->click();

    QCOMPARE(m_boxes.boxes.size(), 1);
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("CORVELLA - WARNING"));
    QCOMPARE(m_boxes.boxes.first().text, QStringLiteral("파일을 저장할 수 없습니다."));
    QCOMPARE(m_launcher.urls, QList<QUrl>{});
}

// Reads 600 sent rows, newest first, one block at a time.
void TestHistoryCard::longListIsReadInBlocks()
{
    logMany(600);
    QStringList all;
    for (int i = 1; i <= 600; ++i) {
        all << QStringLiteral("m%1").arg(i);
    }

    All_DataBase db;
    HistoryCard card(db);
    card.reload(true);
    MyTableModel2 &sent = *card.myModel2();
    const auto messages = [&sent] {
        QStringList shown;
        for (const CheckableTableModel::Row &row : sent.rows()) {
            shown << sent.cellText(row, MyTableModel2::Message);
        }
        return shown;
    };
    // The first reload reads only part of the list.
    QVERIFY(sent.rowCount() < 600);
    QVERIFY(sent.canFetchMore({}));
    QCOMPARE(messages(), all.mid(0, sent.rowCount()));

    // Scrolling to the end of the view reads on, in the list's order.
    find<QTabWidget>(card, QStringLiteral("list_JTabbedPane1"))->setCurrentIndex(1);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    auto *table = find<QTableView>(card, QStringLiteral("list_JTable2"));
    // With one block per round, ten rounds plus the first block cover 600 rows only if a block
    // holds at least 55 rows.
    for (int i = 0; i < 10 && sent.canFetchMore({}); ++i) {
        table->scrollToBottom();
        QCoreApplication::processEvents();
    }
    QVERIFY(!sent.canFetchMore({}));
    QCOMPARE(messages(), all);

    // A row read in a later block deletes like any other; the list is read again from its start.
    tick(sent, 599);
    find<QPushButton>(card, QStringLiteral("list_btn_Del2"))->click();
    QCOMPARE(m_env.rows(QStringLiteral("SELECT COUNT(*) FROM msg_mst WHERE msg = 'm600'")),
             QStringList{QStringLiteral("0")});
    // After the deletion the list starts over with only its first block.
    QVERIFY(sent.rowCount() < 599);
    sent.fetchAll();
    QCOMPARE(messages(), all.mid(0, 599));
}

void TestHistoryCard::exportCoversRowsNotReadYet()
{
    // The export writes every row, and afterwards the model holds all 600 rows too.
    logMany(600);
    All_DataBase db;
    HistoryCard card(db);
    card.reload(true);
    QVERIFY(card.myModel2()->rowCount() < 600);
    find<QPushButton>(card, QStringLiteral("list_btn_Down2"))->click();

    const QList<QByteArray> lines =
        readFile(QDir(exportFolder()).filePath(QStringLiteral("b_Corvella.txt"))).split('\n');
    QCOMPARE(lines.size(), 602); // the header, 600 rows and nothing after the last line end
    QVERIFY(lines.at(1).contains("\tm1\t"));
    QVERIFY(lines.at(600).contains("\tm600\t"));
    QVERIFY(lines.at(601).isEmpty());
    QCOMPARE(card.myModel2()->rowCount(), 600);
}

void TestHistoryCard::failedReadKeepsTheWholeList_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::newRow("reload") << false;
    QTest::newRow("reload after a deletion") << true;
}

void TestHistoryCard::failedReadKeepsTheWholeList()
{
    QFETCH(bool, deleting);
    // 300 rows are more than one block, so the list stays partly read.
    logMany(300); // more than one block
    All_DataBase db;
    HistoryCard card(db);
    card.reload(true);
    MyTableModel2 &sent = *card.myModel2();
    const int shown = sent.rowCount();
    QVERIFY(shown < 300);
    const QStringList before = cells(sent);

    // Every statement on the log fails while its table is away. A re-read would clear
    // the tick, so a tick still set shows that the list is the one read before.
    QVERIFY(m_env.exec(QStringLiteral("ALTER TABLE msg_mst RENAME TO msg_mst_away")));
    tick(sent, 0);
    if (deleting) {
        find<QPushButton>(card, QStringLiteral("list_btn_Del2"))->click();
    } else {
        card.reload(true);
    }
    // A failed re-read, or the re-read after a failed deletion, leaves the earlier rows, ticks and
    // the ability to read on untouched.
    QCOMPARE(sent.rowCount(), shown);
    QCOMPARE(cells(sent), before);
    QVERIFY(sent.rows().constFirst().ticked);
    QVERIFY(sent.canFetchMore({}));
    find<QPushButton>(card, QStringLiteral("list_btn_Down2"))->click();
    const QList<QByteArray> lines =
        readFile(QDir(exportFolder()).filePath(QStringLiteral("b_Corvella.txt"))).split('\n');
    // Even with the table away, the export writes all 300 rows.
    QCOMPARE(lines.size(), 302); // the header, 300 rows and nothing after the last line end
    QVERIFY(lines.at(300).contains("\tm300\t"));

    // Back in place, a reload made while the list is read only in part shows a row logged meanwhile.
    QVERIFY(m_env.exec(QStringLiteral("ALTER TABLE msg_mst_away RENAME TO msg_mst")));
    card.reload(true);
    // Reloading after the table returns reads only the first block again.
    QVERIFY(sent.canFetchMore({}));
    LogRow latest;
    latest.msg = QStringLiteral("latest");
    latest.regiTime = QStringLiteral("2026-12-16 09:30:00");
    log(latest);
    card.reload(true);
    // The second reload starts afresh, so the row logged in between is first. fetchAll then gives
    // 300 + 1 rows.
    QCOMPARE(sent.cellText(sent.rows().constFirst(), MyTableModel2::Message), latest.msg);
    sent.fetchAll();
    QCOMPARE(sent.rowCount(), 301);
}

// The main window reads the card's lists only while the card is in view.
void TestHistoryCard::mainWindowReadsListsOnlyInView()
{
    LogRow reserved;
    reserved.sendType = QStringLiteral("1");
    reserved.resvTime = QStringLiteral("2026-12-20 09:00:00");
    reserved.sendTime = reserved.resvTime;
    log(reserved);
    log(LogRow());
    member(kUser, QStringLiteral("A"), QStringLiteral("016"), QStringLiteral("2222222"), QStringLiteral("x"),
           QString());

    // Building the window reads no list, nor does a reload while another card is shown.
    Corvella window;
    HistoryCard *card = window.historyCard();
    QSignalSpy reloads(&window, &Corvella::historyReload);
    window.list_getTabelReload();
    // The reload signal is emitted even while the card is hidden.
    QCOMPARE(reloads.count(), 1);
    for (const CheckableTableModel *model :
         std::initializer_list<const CheckableTableModel *>{card->myModel(), card->myModel2(), card->myModel3()}) {
        QCOMPARE(model->rowCount(), 0);
    }

    // Showing the card reads all three.
    find<QPushButton>(window, QStringLiteral("cm_jbtn_list"))->click();
    QCOMPARE(card->myModel()->rowCount(), 1);
    QCOMPARE(card->myModel2()->rowCount(), 1);
    QCOMPARE(card->myModel3()->rowCount(), 1);

    // In view, a reload reads the reservation and sent lists at once.
    log(reserved);
    log(LogRow());
    member(kUser, QStringLiteral("B"), QStringLiteral("016"), QStringLiteral("2222222"), QStringLiteral("x"),
           QString());
    window.list_getTabelReload();
    QCOMPARE(card->myModel()->rowCount(), 2);
    QCOMPARE(card->myModel2()->rowCount(), 2);
    // The member list is not re-read by a reload, so the new membership B does not show yet.
    QCOMPARE(card->myModel3()->rowCount(), 1);

    // Out of view again: nothing is read until the button shows the card.
    find<QPushButton>(window, QStringLiteral("cm_jbtn_message"))->click();
    log(LogRow());
    window.list_getTabelReload();
    // Hidden again, the reload does not read the new sent row.
    QCOMPARE(card->myModel2()->rowCount(), 2);
    find<QPushButton>(window, QStringLiteral("cm_jbtn_list"))->click();
    // Showing the card again reads all three lists, the member list included.
    QCOMPARE(card->myModel2()->rowCount(), 3);
    QCOMPARE(card->myModel3()->rowCount(), 2);
}

void TestHistoryCard::mainWindowReloadsAndMemberDeleteReachesAddressBook()
{
    Corvella window;
    HistoryCard *card = window.historyCard();
    QVERIFY(card);
    find<QPushButton>(window, QStringLiteral("cm_jbtn_list"))->click();
    // The card is shown with an empty member list, so the later row can only appear through a
    // fresh read.
    QCOMPARE(card->myModel3()->rowCount(), 0);

    LogRow reserved;
    reserved.sendType = QStringLiteral("1");
    reserved.resvTime = QStringLiteral("2026-12-20 09:00:00");
    reserved.sendTime = reserved.resvTime;
    log(reserved);
    // A group row so that the address book tree has group A to list x under.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO grp_mst VALUES ('A', ?, 'A', '2026-12-01 00:00:00')"), {kUser}));
    member(kUser, QStringLiteral("A"), QStringLiteral("016"), QStringLiteral("2222222"), QStringLiteral("x"),
           QString());

    window.list_getTabelReload();
    QCOMPARE(card->myModel()->rowCount(), 1);
    // A reload while in view updates the reservation list but not the member list.
    QCOMPARE(card->myModel3()->rowCount(), 0);

    find<QPushButton>(window, QStringLiteral("cm_jbtn_list"))->click();
    QCOMPARE(window.currentCard(), QStringLiteral("four"));
    QCOMPARE(window.windowTitle(), QStringLiteral("발송내역"));
    // Pressing the button again shows card four, sets the window title and reads the member list.
    QCOMPARE(card->myModel3()->rowCount(), 1);

    window.addressBookCard()->grp_getTreeReload();
    const StringTreeModel *tree = window.addressBookCard()->treeModel();
    const QModelIndex group = tree->index(0, 0, tree->rootIndex());
    QCOMPARE(tree->index(0, 0, group).data().toString(), QStringLiteral("x"));

    tick(*card->myModel3(), 0);
    find<QPushButton>(*card, QStringLiteral("list_btn_Del3"))->click();
    // After the deletion the address book reflects the change at once: the group's first child
    // shows 없음, and its table holds one row.
    QCOMPARE(tree->index(0, 0, tree->index(0, 0, tree->rootIndex())).data().toString(), QStringLiteral("없음"));
    QCOMPARE(window.addressBookCard()->tableModel()->rowCount(), 1);
}

void TestHistoryCard::modelsAreConsistent()
{
    {
        // Column titles and types stay fixed when the lists are empty.
        All_DataBase db;
        HistoryCard card(db);
        card.reload(true);
        // Column counts include the tick columns: 8 for the sent list, whose column 0 is titled S.
        QCOMPARE(card.myModel()->columnCount(), 5);
        QCOMPARE(card.myModel2()->columnCount(), 8);
        QCOMPARE(card.myModel3()->columnCount(), 5);
        QCOMPARE(card.myModel2()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("S"));
        QCOMPARE(card.myModel3()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("이메일주소"));
    }
    LogRow sent;
    log(sent);
    LogRow reserved;
    reserved.sendType = QStringLiteral("1");
    reserved.resvTime = QStringLiteral("2026-12-20 09:00:00");
    reserved.sendTime = reserved.resvTime;
    log(reserved);
    member(kUser, QStringLiteral("A"), QStringLiteral("016"), QStringLiteral("2222222"), QStringLiteral("x"),
           QString());
    All_DataBase db;
    HistoryCard card(db);
    card.reload(true);
    for (QAbstractItemModel *model :
         std::initializer_list<QAbstractItemModel *>{card.myModel(), card.myModel2(), card.myModel3()}) {
        // The tester checks the model's structure when constructed and reports through QtTest. It
        // is discarded at the end of each pass of the loop.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    MyTableModel2 &sentList = *card.myModel2();
    // In the sent list, column 0 holds a bool for the tick and the other columns hold strings.
    QCOMPARE(sentList.data(sentList.index(0, 0), Qt::EditRole).typeId(), QMetaType::Bool);
    QCOMPARE(sentList.data(sentList.index(0, 7), Qt::EditRole).typeId(), QMetaType::QString);
    QVERIFY(!(sentList.flags(sentList.index(0, 1)) & Qt::ItemIsEditable));
    // Only the tick column can be changed. Text cells refuse edits.
    QVERIFY(!sentList.setData(sentList.index(0, 1), QStringLiteral("x")));
    QCOMPARE(card.myModel()->rowCount(), 1);
    QVERIFY(!(card.myModel()->flags(card.myModel()->index(0, 0)) & Qt::ItemIsUserCheckable));
    // The reservation list has no ticks, so checking a row is refused.
    QVERIFY(!card.myModel()->setData(card.myModel()->index(0, 0), Qt::Checked, Qt::CheckStateRole));
}

QTEST_MAIN(TestHistoryCard)
#include "tst_history_card.moc"
