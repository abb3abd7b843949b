/*
 * Tests the sign-in download, in which LoginDownload asks a fake account server which of five
 * tables to fetch, then replaces the subscriber's rows with what each download returns. Before
 * each test, init resets the database, seeds one old row per table for "kim" and for "lee", and
 * snapshots both. Each test then scripts the server through serve(), runs LoginDownload::run,
 * LoginDownload::replace or the login form, and compares the tables and the recorded requests with
 * the expected values. Within each of kCommands, kTableQueries, kDownloads and kDownloaded,
 * position i refers to the same table, in flag order.
 */
#include "all_database.h"
#include "corvella.h"
#include "fakeaccountserver.h"
#include "login_form.h"
#include "logindownload.h"
#include "recorders.h"
#include "testenvironment.h"

#include <QHash>
#include <QLineEdit>
#include <QtTest>

using Action = FakeAccountServer::Action;

// Registers Action as a metatype so it can serve as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(FakeAccountServer::Action)

namespace {

// The signed-in subscriber whose rows are replaced; "lee" stands for another subscriber whose rows
// must never change.
const QString kUser = QStringLiteral("kim");

// The download commands in the order of the flags.
const QStringList kCommands = {QStringLiteral("g_regi_date"), QStringLiteral("cu_regi_date"),
                               QStringLiteral("cust_mst_lst_date"), QStringLiteral("memo_mst_down"),
                               QStringLiteral("code_mst_down")};

// The subscriber's rows of each table, as the checks read them.
const QStringList kTableQueries = {
    QStringLiteral("SELECT grp_name, user_id, grp_desc, regi_date FROM grp_mst WHERE user_id = ? ORDER BY rowid"),
    QStringLiteral("SELECT user_id, tel_grp, tel_no, cust_name, regi_date FROM cust_mst WHERE user_id = ? "
                   "ORDER BY rowid"),
    QStringLiteral("SELECT user_id, tel_grp, tel_no, grp_name, cust_name, regi_date FROM cust_grp_lst "
                   "WHERE user_id = ? ORDER BY rowid"),
    QStringLiteral("SELECT user_id, tel_grp, tel_no, memo_date, code_grp, code_valu, regi_date, confirm FROM memo_mst "
                   "WHERE user_id = ? ORDER BY rowid"),
    QStringLiteral("SELECT code_grp, code_valu, user_id, name, regi_date FROM code_mst WHERE user_id = ? "
                   "ORDER BY rowid"),
};

// What the server sends for each table: the subscriber's records, one of another
// subscriber, a time stamp with a fraction of a second, an anniversary with and one
// without its unread eighth field, and a sending-method code among the kinds.
const QStringList kDownloads = {
    QStringLiteral("친구=kim=친한 친구=2026-12-15 08:00:00.0&남의=lee=남=2026-12-15 08:00:00&"
                   "가족=kim=우리 가족=2026-12-15 08:01:00"),
    QStringLiteral("kim=011=2222222=김영희=2026-12-15 08:02:00&lee=016=3333333=남=2026-12-15 08:02:00"),
    QStringLiteral("kim=011=2222222=친구=김영희=2026-12-15 08:03:00&&lee=016=3333333=남의=남=2026-12-15 08:03:00"),
    QStringLiteral("kim=011=2222222=1995-03-01=100=2=2026-12-15 08:04:00=x&"
                   "kim=011=2222222=1995-07-07=100=3=2026-12-15 08:04:01"),
    QStringLiteral("100=2=kim=생일=2026-12-15 08:05:00&200=1=kim=인터넷으로 전송=2026-12-15 08:05:00&"
                   "100=3=kim=결혼기념일=2026-12-15 08:05:01&100=4=lee=남의 것=2026-12-15 08:05:01"),
};

// The subscriber's rows once each download is stored.
const QList<QStringList> kDownloaded = {
    {QStringLiteral("친구|kim|친한 친구|2026-12-15 08:00:00"),
     QStringLiteral("가족|kim|우리 가족|2026-12-15 08:01:00")},
    {QStringLiteral("kim|011|2222222|김영희|2026-12-15 08:02:00")},
    {QStringLiteral("kim|011|2222222|친구|김영희|2026-12-15 08:03:00")},
    {QStringLiteral("kim|011|2222222|1995-03-01|100|2|2026-12-15 08:04:00|f"),
     QStringLiteral("kim|011|2222222|1995-07-07|100|3|2026-12-15 08:04:01|f")},
    {QStringLiteral("300|1|kim|30930|2026-01-01 00:00:00"), QStringLiteral("100|2|kim|생일|2026-12-15 08:05:00"),
     QStringLiteral("100|3|kim|결혼기념일|2026-12-15 08:05:01")},
};

// The summary that the first request must carry: the latest registration time and row count of
// each of kim's seeded tables. kim has two code_mst rows, but code_count is 1 and the time is that
// of the group-100 row, so the group-300 row is not counted. The same row also survives a code
// download in kDownloaded, while the server's group-200 row is not stored.
const QString kSummary =
    QStringLiteral("grp_mst=2026-01-01 00:00:01&grp_count=1&cust_mst=2026-01-01 00:00:02&cust_count=1&"
                   "cust_grp_lst=2026-01-01 00:00:03&cust_lst_count=1&memo_mst=2026-01-01 00:00:04&memo_count=1&"
                   "code_mst=2026-01-01 00:00:05&code_count=1");

} // namespace

// Each slot runs on a freshly reset database, with the fake server's handler and recorded requests
// cleared by init().
class TestLoginDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void replacesFlaggedTables_data();
    void replacesFlaggedTables();
    void emptyReplyEmptiesTable();
    void failureLeavesTableUnchanged_data();
    void failureLeavesTableUnchanged();
    void repeatedRecordIsStoredOnce_data();
    void repeatedRecordIsStoredOnce();
    void tooWideRecordEndsSignIn_data();
    void tooWideRecordEndsSignIn();
    void anniversaryKeepsItsBooking_data();
    void anniversaryKeepsItsBooking();
    void customerKeepsItsMail();
    void shortFlagsEndSignIn_data();
    void shortFlagsEndSignIn();
    void signInRunsDownload();

private:
    // Answers the summary with flags and each download from replies, by command.
    void serve(const Action &flags, const QHash<QString, Action> &downloads);
    // Maps every download command to its good reply from kDownloads.
    QHash<QString, Action> goodDownloads() const;
    // Flags every table and serves the good downloads, but reply for the table at
    // position; what the download answers.
    bool runWithReply(int position, const Action &reply);
    // Reads the given user's rows from each table, in kTableQueries order, as "|"-joined strings.
    QList<QStringList> tables(const QString &user) const;
    // Builds the requests expected for a flag string: only a 'd' at position i sends kCommands[i].
    // For example, "nd-dy" yields the cu_regi_date and memo_mst_down requests, in that order.
    QStringList downloadRequests(const QString &flags) const;

    TestEnvironment m_env;
    FakeAccountServer m_server;
    // kim's rows as seeded by init(), the expected state of any table that is not downloaded or
    // whose download fails.
    QList<QStringList> m_before;
    // lee's seeded rows, which every test checks are left as they were.
    QList<QStringList> m_othersBefore;
};

void TestLoginDownload::initTestCase()
{
    // A zero port would mean the fake server is not listening.
    QVERIFY(m_server.port() != 0);
    // Points the code under test at the fake server's port through the "account/port" setting.
    m_env.setSetting(QStringLiteral("account/port"), m_server.port());
}

void TestLoginDownload::init()
{
    QVERIFY(m_env.resetDatabase());
    // Waits for the previous test's exchanges to finish before reset, so that the request list
    // compared by the tests holds only this test's requests.
    QVERIFY(m_server.waitUntilIdle());
    m_server.reset();
    // LoginDownload and the login form act for the user in this global.
    User::userid = kUser;
    // Seeds identical old rows for both subscribers, so a download that touched lee's rows would
    // show up in m_othersBefore.
    for (const QString &user : {kUser, QStringLiteral("lee")}) {
        QVERIFY(m_env.exec("INSERT INTO grp_mst VALUES ('옛모임', ?, '옛설명', '2026-01-01 00:00:01')", {user}));
        // The fifth value is the customer's mail_id, left NULL here. customerKeepsItsMail fills it
        // in.
        QVERIFY(m_env.exec("INSERT INTO cust_mst VALUES (?, '011', '1111111', '옛고객', NULL, '2026-01-01 00:00:02')",
                           {user}));
        QVERIFY(m_env.exec("INSERT INTO cust_grp_lst VALUES (?, '011', '1111111', '옛모임', '옛고객', "
                           "'2026-01-01 00:00:03')",
                           {user}));
        // The final 't' marks this anniversary (1990-05-05, group 100, value 1) as booked, which
        // anniversaryKeepsItsBooking relies on.
        QVERIFY(m_env.exec("INSERT INTO memo_mst VALUES (?, '011', '1111111', '1990-05-05', '100', '1', "
                           "'2026-01-01 00:00:04', 't')",
                           {user}));
        QVERIFY(m_env.exec("INSERT INTO code_mst VALUES ('100', '1', ?, '옛기념일', '2026-01-01 00:00:05')", {user}));
    }
    // A kim-only code row in group 300. Successful code downloads keep it, as kDownloaded shows.
    QVERIFY(m_env.exec("INSERT INTO code_mst VALUES ('300', '1', 'kim', '30930', '2026-01-01 00:00:00')"));
    m_before = tables(kUser);
    m_othersBefore = tables(QStringLiteral("lee"));
}

void TestLoginDownload::serve(const Action &flags, const QHash<QString, Action> &downloads)
{
    // The handler takes each request's text and returns the Action to answer it with.
    m_server.setHandler([flags, downloads](const QString &request) -> std::optional<Action> {
        // Takes the text before the first '&' and drops the four-character "cmd=" prefix. For
        // example, "cmd=check_regi_date&grp_mst=…" gives "check_regi_date".
        const QString command = request.section(QLatin1Char('&'), 0, 0).mid(4);
        if (command == QLatin1String("check_regi_date")) {
            return flags;
        }
        // The version check and member login are answered only for the sign-in test, which goes
        // through Login_Form.
        if (command == QLatin1String("version_check")) {
            return Action::reply(QStringLiteral("261201"));
        }
        if (command == QLatin1String("member_login")) {
            return Action::reply(
                QStringLiteral("yes&0111234567&x&김철수&kim@example.com&50000&x&2026-12-16 10:00:00&20"));
        }
        // Any command without a scripted download gets its connection closed without a reply.
        return downloads.value(command, Action::closeWithoutReply());
    });
}

QHash<QString, Action> TestLoginDownload::goodDownloads() const
{
    QHash<QString, Action> downloads;
    for (qsizetype i = 0; i < kCommands.size(); ++i) {
        downloads.insert(kCommands.at(i), Action::reply(kDownloads.at(i)));
    }
    return downloads;
}

// Flags all five tables with "ddddd", so every other table comes down from goodDownloads and only
// the table at position sees reply. Returns what run() returns.
bool TestLoginDownload::runWithReply(int position, const Action &reply)
{
    QHash<QString, Action> downloads = goodDownloads();
    downloads.insert(kCommands.at(position), reply);
    serve(Action::reply(QStringLiteral("ddddd")), downloads);
    All_DataBase db;
    return LoginDownload(db).run(QStringLiteral("011"), QStringLiteral("1234567"), kUser);
}

QList<QStringList> TestLoginDownload::tables(const QString &user) const
{
    QList<QStringList> result;
    for (const QString &query : kTableQueries) {
        result << m_env.rows(query, {user});
    }
    return result;
}

QStringList TestLoginDownload::downloadRequests(const QString &flags) const
{
    QStringList requests;
    for (qsizetype i = 0; i < kCommands.size(); ++i) {
        if (flags.at(i) == QLatin1Char('d')) {
            requests << QStringLiteral("cmd=%1&regi_date=all&user_id=kim").arg(kCommands.at(i));
        }
    }
    return requests;
}

void TestLoginDownload::replacesFlaggedTables_data()
{
    // The flag string answered to check_regi_date.
    QTest::addColumn<QString>("flags");
    QTest::newRow("all five") << "ddddd";
    // Only 'd' triggers a download. 'n', '-' and 'y' all leave their table unchanged.
    QTest::newRow("customers and anniversaries only") << "nd-dy";
    QTest::newRow("none") << "nnnnn";
    // Only the first five characters are read, so here only the code table, whose flag is the
    // fifth 'd', is downloaded.
    QTest::newRow("characters after the fifth are ignored") << "nnnndd";
}

void TestLoginDownload::replacesFlaggedTables()
{
    QFETCH(QString, flags);
    serve(Action::reply(flags), goodDownloads());
    All_DataBase db;
    QVERIFY(LoginDownload(db).run(QStringLiteral("011"), QStringLiteral("1234567"), kUser));

    QList<QStringList> expected;
    for (qsizetype i = 0; i < kCommands.size(); ++i) {
        // A downloaded table must hold exactly kDownloaded[i]. Any other table must hold its
        // init() snapshot.
        expected << (flags.at(i) == QLatin1Char('d') ? kDownloaded.at(i) : m_before.at(i));
    }
    QCOMPARE(tables(kUser), expected);
    QCOMPARE(tables(QStringLiteral("lee")), m_othersBefore);
    // Exactly one summary request comes first, followed by one request per 'd' flag in table
    // order, and nothing else.
    QCOMPARE(m_server.requestTexts(),
             QStringList{QStringLiteral("cmd=check_regi_date&") + kSummary + QStringLiteral("&user_id=kim")} +
                 downloadRequests(flags));
}

void TestLoginDownload::emptyReplyEmptiesTable()
{
    QHash<QString, Action> downloads = goodDownloads();
    // An empty frame counts as a successful download of zero records rather than as a failure.
    downloads.insert(kCommands.at(1), Action::emptyFrame());
    serve(Action::reply(QStringLiteral("nd---")), downloads);
    All_DataBase db;
    QVERIFY(LoginDownload(db).run(QStringLiteral("011"), QStringLiteral("1234567"), kUser));
    // kim's customers are all removed, not kept.
    QVERIFY(tables(kUser).at(1).isEmpty());
}

void TestLoginDownload::failureLeavesTableUnchanged_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<Action>("reply");

    // Each row breaks one table's reply. run() must still succeed, the other tables must come down
    // and the broken table must keep its snapshot.
    QTest::newRow("groups: connection closed without a reply") << 0 << Action::closeWithoutReply();
    // The bad record comes after a good one, so the good record must not be stored either: the
    // table is replaced all at once or not at all.
    QTest::newRow("groups: a record of five fields")
        << 0 << Action::reply(QStringLiteral("친구=kim=a=2026-12-15 08:00:00&가족=kim=a=2026-12-15 08:00:00=x"));
    QTest::newRow("customers: an empty name takes the registration field's place")
        << 1
        << Action::reply(
               QStringLiteral("kim=011=2222222=김영희=2026-12-15 08:02:00&kim=011=4444444==2026-12-15 08:02:00"));
    QTest::newRow("memberships: a registration field of 18 characters")
        << 2
        << Action::reply(
               QStringLiteral("kim=011=2222222=친구=김영희=2026-12-15 08:03:00&kim=011=2=친구=a=2026-12-15 08:03:0"));
    // Every customer number, 1000000 + i, differs from the others, so the failure comes from the
    // reply's size and not from repeats.
    QString customers;
    for (int i = 0; i < 1500; ++i) {
        customers += QStringLiteral("&kim=011=%1=김영희=2026-12-15 08:02:00").arg(1000000 + i);
    }
    // mid(1) drops the leading '&' that the loop puts before the first record.
    QTest::newRow("customers: 1,500 customers do not fit in one reply frame") << 1 << Action::reply(customers.mid(1));
    QTest::newRow("anniversaries: the reply is cut short")
        << 3 << Action::raw({FakeAccountServer::frame(QByteArrayLiteral("kim=011=2222222=1995-03-01")).left(10)});
    QTest::newRow("kinds: the reply is not modified UTF-8")
        << 4 << Action::raw({FakeAccountServer::frame(QByteArrayLiteral("100=2=kim=\xff=2026-12-15 08:05:00"))});
}

void TestLoginDownload::failureLeavesTableUnchanged()
{
    QFETCH(int, table);
    QFETCH(Action, reply);
    QVERIFY(runWithReply(table, reply));

    QList<QStringList> expected = kDownloaded;
    // Only the broken table keeps its seeded rows. Every other table holds its good download.
    expected[table] = m_before.at(table);
    QCOMPARE(tables(kUser), expected);
    QCOMPARE(tables(QStringLiteral("lee")), m_othersBefore);
}

void TestLoginDownload::repeatedRecordIsStoredOnce_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("stored");

    // Groups are matched by name: the first 친구 record, with description "a", is kept, and the
    // later "b" record is dropped.
    QTest::newRow("groups: the same name again, another description")
        << 0 << "친구=kim=a=2026-12-15 08:00:00&가족=kim=c=2026-12-15 08:00:01&친구=kim=b=2026-12-15 08:00:02"
        << QStringList{"친구|kim|a|2026-12-15 08:00:00", "가족|kim|c|2026-12-15 08:00:01"};
    // Customers are matched by number. The first name, "a", wins.
    QTest::newRow("customers: the same number again, another name")
        << 1 << "kim=011=2222222=a=2026-12-15 08:02:00&kim=011=2222222=b=2026-12-15 08:02:00"
        << QStringList{"kim|011|2222222|a|2026-12-15 08:02:00"};
    QTest::newRow("memberships: the same customer in the same group again")
        << 2 << "kim=011=2222222=친구=a=2026-12-15 08:03:00&kim=011=2222222=친구=a=2026-12-15 08:03:01"
        << QStringList{"kim|011|2222222|친구|a|2026-12-15 08:03:00"};
    QTest::newRow("anniversaries: the same row twice")
        << 3 << "kim=011=2=1995-03-01=100=2=2026-12-15 08:04:00&kim=011=2=1995-03-01=100=2=2026-12-15 08:04:00"
        << QStringList{"kim|011|2|1995-03-01|100|2|2026-12-15 08:04:00|f"};
    // The time stamps differ only by a ".0" fraction, which is stripped, so the two rows count as
    // the same row.
    QTest::newRow("kinds: the same row twice, the second with a fraction of a second")
        << 4 << "100=2=kim=생일=2026-12-15 08:05:00&100=2=kim=생일=2026-12-15 08:05:00.0"
        << QStringList{"300|1|kim|30930|2026-01-01 00:00:00", "100|2|kim|생일|2026-12-15 08:05:00"};
}

void TestLoginDownload::repeatedRecordIsStoredOnce()
{
    QFETCH(int, table);
    QFETCH(QString, reply);
    QFETCH(QStringList, stored);
    QVERIFY(runWithReply(table, Action::reply(reply)));

    QList<QStringList> expected = kDownloaded;
    expected[table] = stored;
    QCOMPARE(tables(kUser), expected);
    QCOMPARE(tables(QStringLiteral("lee")), m_othersBefore);
}

void TestLoginDownload::tooWideRecordEndsSignIn_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("reply");

    // Customers take five fields. A sixth, unlike a fifth field on a group record in
    // failureLeavesTableUnchanged, ends the whole run.
    QTest::newRow("customers: six fields") << 1 << "kim=011=2222222=김영희=2026-12-15 08:02:00=x";
    // The eighth anniversary field is optional, but a ninth ends the run even though an earlier
    // record was good.
    QTest::newRow("anniversaries: nine fields, after a good one")
        << 3 << "kim=011=2=1995-03-01=100=2=2026-12-15 08:04:00&kim=011=2=1995-03-01=100=2=2026-12-15 08:04:00=x=y";
}

void TestLoginDownload::tooWideRecordEndsSignIn()
{
    QFETCH(int, table);
    QFETCH(QString, reply);
    // run() must return false.
    QVERIFY(!runWithReply(table, Action::reply(reply)));

    const QList<QStringList> after = tables(kUser);
    // Tables before the failing one were already replaced. The failing table and those after it
    // keep their snapshots.
    QCOMPARE(after.mid(0, table), kDownloaded.mid(0, table));
    QCOMPARE(after.mid(table), m_before.mid(table));
    // One summary request, one request per earlier table and the failing request: for table 3 that
    // is 1 + 3 + 1 = 5, so nothing is asked after the failure.
    QCOMPARE(m_server.requestTexts().size(), 1 + table + 1);
}

// An anniversary comes down booked when the server's eighth field says so or when it
// was booked here before: 1990-05-05 of kind 1 is booked here (and by lee), 1990-06-06
// is not, 1991-01-01 is new here and booked only by lee.
void TestLoginDownload::anniversaryKeepsItsBooking_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("confirm");

    const QString bookedHere = QStringLiteral("kim=011=1111111=1990-05-05=100=1=2026-12-15 08:04:00");
    const QString notBookedHere = QStringLiteral("kim=011=1111111=1990-06-06=100=1=2026-12-15 08:04:00");
    const QString newHere = QStringLiteral("kim=011=2222222=1991-01-01=100=1=2026-12-15 08:04:00");
    QTest::newRow("server t, booked here") << bookedHere + QStringLiteral("=t") << "t";
    QTest::newRow("server t, not booked here") << notBookedHere + QStringLiteral("=t") << "t";
    QTest::newRow("server t, new here") << newHere + QStringLiteral("=t") << "t";
    QTest::newRow("server f, booked here") << bookedHere + QStringLiteral("=f") << "t";
    QTest::newRow("server f, not booked here") << notBookedHere + QStringLiteral("=f") << "f";
    QTest::newRow("server f, new here") << newHere + QStringLiteral("=f") << "f";
    QTest::newRow("no eighth field, booked here") << bookedHere << "t";
    QTest::newRow("no eighth field, not booked here") << notBookedHere << "f";
    QTest::newRow("no eighth field, new here") << newHere << "f";
    QTest::newRow("another text in the eighth field, not booked here") << notBookedHere + QStringLiteral("=y") << "f";
    QTest::newRow("booked here under another kind")
        << QStringLiteral("kim=011=1111111=1990-05-05=100=2=2026-12-15 08:04:00=f") << "f";
}

void TestLoginDownload::anniversaryKeepsItsBooking()
{
    QFETCH(QString, record);
    QFETCH(QString, confirm);
    // Adds an unbooked kim anniversary on 1990-06-06, alongside init()'s booked 1990-05-05.
    QVERIFY(m_env.exec("INSERT INTO memo_mst VALUES ('kim', '011', '1111111', '1990-06-06', '100', '1', "
                       "'2026-01-01 00:00:04', 'f')"));
    // lee's booking on a number and date that are new to kim must not carry over to kim's record.
    QVERIFY(m_env.exec("INSERT INTO memo_mst VALUES ('lee', '011', '2222222', '1991-01-01', '100', '1', "
                       "'2026-01-01 00:00:04', 't')"));
    const QStringList others = tables(QStringLiteral("lee")).at(3);
    All_DataBase db;
    // Calls replace() directly on table 3, the anniversaries, with a single record, so kim's table
    // ends up with that one row.
    QCOMPARE(LoginDownload(db).replace(3, record, kUser), LoginDownload::Replacement::Replaced);

    const QStringList fields = record.split(QLatin1Char('='));
    // The expected row is the record's first seven fields joined by '|', followed by the expected
    // confirm flag.
    QCOMPARE(tables(kUser).at(3), QStringList{fields.mid(0, 7).join(QLatin1Char('|')) + QLatin1Char('|') + confirm});
    QCOMPARE(tables(QStringLiteral("lee")).at(3), others);
}

// The server's customer records carry no e-mail address: the one a contact file gave
// stays with the customer's number, whatever else the record changes.
void TestLoginDownload::customerKeepsItsMail()
{
    // Gives kim's seeded customer, 011-1111111, an address.
    QVERIFY(m_env.exec("UPDATE cust_mst SET mail_id = 'a@x.kr' WHERE user_id = 'kim'"));
    // A kim customer with no address. It must still have none after the download.
    QVERIFY(m_env.exec("INSERT INTO cust_mst VALUES ('kim', '011', '3333333', '무메일', NULL, '2026-01-01 00:00:02')"));
    // lee holds 011-2222222 with an address, which kim's customer of the same number must not
    // receive.
    QVERIFY(
        m_env.exec("INSERT INTO cust_mst VALUES ('lee', '011', '2222222', '남', 'lee@x.kr', '2026-01-01 00:00:02')"));
    // COALESCE shows a NULL address as "-".
    const QString mails = QStringLiteral("SELECT tel_grp, tel_no, cust_name, COALESCE(mail_id, '-') FROM cust_mst "
                                         "WHERE user_id = ? ORDER BY tel_grp, tel_no");
    const QStringList others = m_env.rows(mails, {QStringLiteral("lee")});
    All_DataBase db;
    QCOMPARE(LoginDownload(db).replace(1,
                                       QStringLiteral("kim=011=1111111=새이름=2026-12-15 08:02:00&"
                                                      "kim=011=2222222=김영희=2026-12-15 08:02:00&"
                                                      "kim=011=3333333=무메일=2026-12-15 08:02:00&"
                                                      "kim=016=1111111=다른번호=2026-12-15 08:02:00"),
                                       kUser),
             LoginDownload::Replacement::Replaced);
    QCOMPARE(m_env.rows(mails, {kUser}),
             (QStringList{QStringLiteral("011|1111111|새이름|a@x.kr"), QStringLiteral("011|2222222|김영희|-"),
                          QStringLiteral("011|3333333|무메일|-"), QStringLiteral("016|1111111|다른번호|-")}));
    QCOMPARE(m_env.rows(mails, {QStringLiteral("lee")}), others);
}

void TestLoginDownload::shortFlagsEndSignIn_data()
{
    QTest::addColumn<Action>("flags");
    // An answer with fewer than five flags, or no answer at all, must end the run before any
    // download.
    QTest::newRow("no answer") << Action::closeWithoutReply();
    QTest::newRow("empty answer") << Action::emptyFrame();
    QTest::newRow("one d") << Action::reply(QStringLiteral("d"));
    QTest::newRow("four characters") << Action::reply(QStringLiteral("dddd"));
}

void TestLoginDownload::shortFlagsEndSignIn()
{
    QFETCH(Action, flags);
    serve(flags, goodDownloads());
    All_DataBase db;
    // run() fails, every table keeps its snapshot and only the summary request was sent.
    QVERIFY(!LoginDownload(db).run(QStringLiteral("011"), QStringLiteral("1234567"), kUser));
    QCOMPARE(tables(kUser), m_before);
    QCOMPARE(m_server.requestTexts().size(), 1);
}

void TestLoginDownload::signInRunsDownload()
{
    // Records any message box shown while the form works. The test expects none in either run.
    RecordingBoxes boxes;
    // "d" is too short and must block sign-in. "d----" has five flags, so only the group table
    // comes down and sign-in completes.
    for (const QString &flags : {QStringLiteral("d"), QStringLiteral("d----")}) {
        const bool signsIn = flags.size() == 5;
        serve(Action::reply(flags), goodDownloads());
        auto *form = new Login_Form;
        // Takes ownership of the main window that signedIn hands over, so it is destroyed at the
        // end of each pass.
        std::unique_ptr<Corvella> mainWindow;
        connect(form, &Login_Form::signedIn, this, [&mainWindow](Corvella *window) { mainWindow.reset(window); });
        form->show();
        // Fills the user and password fields through their object names.
        form->findChild<QLineEdit *>(QStringLiteral("jtxt_User_ID"))->setText(kUser);
        form->findChild<QLineEdit *>(QStringLiteral("jbtn_pawd"))->setText(QStringLiteral("pw"));
        // The checks that follow run right away, so sign-in and the download finish before
        // setLogin() returns.
        form->setLogin();
        QCOMPARE(bool(mainWindow), signsIn);
        // The form is hidden only when sign-in succeeds.
        QCOMPARE(form->isVisible(), !signsIn);
        QCOMPARE(tables(kUser).at(0), signsIn ? kDownloaded.at(0) : m_before.at(0));
        QVERIFY(boxes.boxes.isEmpty());
        delete form;
    }
}

QTEST_MAIN(TestLoginDownload)
#include "tst_login_download.moc"
