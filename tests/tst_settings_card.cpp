/*
 * Widget tests of SettingsCard run against a local test database owned by TestEnvironment and a
 * FakeAccountServer on the loopback address; message boxes the card raises are recorded in
 * RecordingBoxes. initTestCase points the account/host and account/port settings at the fake
 * server once. init then resets the database, busy time-out, server log, recorded boxes and
 * logged-in user before every test. Each test seeds code_mst or memo_mst rows, builds a card on a
 * fresh All_DataBase, and drives its children by object name. It then compares the server's
 * request texts, the recorded boxes and the stored rows. In code_mst, group '100' holds
 * anniversary kinds, '200' the sending method and '300' the reminder timing.
 */
#include "all_database.h"
#include "fakeaccountserver.h"
#include "lockholder.h"
#include "recorders.h"
#include "settingscard.h"
#include "tablemodel_code.h"
#include "testenvironment.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Card "five": anniversary kinds written through to the account server, the
// reminder timing stored locally, the sending method shown but never changed.
namespace {

// init sets these as User::userid and User::login_time. kTime is also the regi_date the card sends
// and stores, so seeded rows use it as well.
const QString kUser = QStringLiteral("kim");
const QString kTime = QStringLiteral("2026-12-16 09:00:00");
// kOffline is the expected text of the box raised after the server closes without a reply.
// kWarning is the caption of the boxes for an empty name and for nothing ticked.
const QString kOffline = QStringLiteral("서버 시스템을 점검중입니다.잠시 후 접속하세요");
const QString kWarning = QStringLiteral("CORVELLA - WARNING");

// Takes the column-0 text of each row in the model's own order, so duplicates and ordering are
// both checked by the comparisons.
QStringList tableNames(const TableModel_Code &model)
{
    QStringList names;
    for (const TableModel_Code::Row &row : model.rows()) {
        names << row.cells.value(0);
    }
    return names;
}

} // namespace

class TestSettingsCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void addSendsFirstThenInsertsTheNextValue_data();
    void addSendsFirstThenInsertsTheNextValue();
    void anotherProgramAddsAKind_data();
    void anotherProgramAddsAKind();
    void deleteSendsEachTickedNameAndRemovesAllOfIt();
    void refusedBeforeAnyRequest_data();
    void refusedBeforeAnyRequest();
    void transportFailureChangesNothing_data();
    void transportFailureChangesNothing();
    void timingShowsTheStoredValueAndKeepsTheOthers_data();
    void timingShowsTheStoredValueAndKeepsTheOthers();
    void timingWithoutAStoredTimeShowsNoChoice_data();
    void timingWithoutAStoredTimeShowsNoChoice();
    void sendingMethodIsShownButNeverChanged();
    void tableModelIsConsistent();

private:
    void addKind(const QString &value, const QString &name, const QString &user = kUser);
    // Covers every subscriber, each row joined as value|user|name|regi_date. The values are
    // ordered numerically, so 10 sorts after 2.
    QStringList kinds() const
    {
        return m_env.rows(QStringLiteral("SELECT code_valu, user_id, name, regi_date FROM code_mst "
                                         "WHERE code_grp = '100' ORDER BY CAST(code_valu AS INTEGER)"));
    }
    // Gives value|name rows; the name column holds the five-character timing.
    QStringList timingRows(const QString &user = kUser) const
    {
        return m_env.rows(QStringLiteral("SELECT code_valu, name FROM code_mst WHERE code_grp = '300' AND user_id = ?"),
                          {user});
    }
    // qFatal stops the whole run when a control is missing, instead of letting a renamed object
    // name turn into a null-pointer crash.
    template <typename T> T *find(SettingsCard &card, const char *name)
    {
        T *widget = card.findChild<T *>(QString::fromLatin1(name));
        if (!widget) {
            qFatal("no control %s", name);
        }
        return widget;
    }
    // Ticks only the first row whose name matches.
    void tick(SettingsCard &card, const QString &name);
    // The subscriber's timing row (none for a null text), and another subscriber's.
    void storeTimingRow(const QString &stored);

    // m_env owns the test database and settings, m_server listens on the port read in
    // initTestCase, and m_boxes collects each box the card shows.
    TestEnvironment m_env;
    FakeAccountServer m_server;
    RecordingBoxes m_boxes;
};

void TestSettingsCard::initTestCase()
{
    // A zero port would leave the card with no server to reach.
    QVERIFY(m_server.port() != 0);
    m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("127.0.0.1"));
    m_env.setSetting(QStringLiteral("account/port"), m_server.port());
}

void TestSettingsCard::init()
{
    QVERIFY(m_env.resetDatabase());
    // anotherProgramAddsAKind lowers the time-out to 2000, so every test restores 5000 here.
    m_env.setBusyTimeout(5000);
    m_server.reset();
    m_boxes.clear();
    // The card reads the logged-in subscriber from these statics, so they are set before any card
    // is built.
    User::userid = kUser;
    User::login_time = kTime;
}

void TestSettingsCard::addKind(const QString &value, const QString &name, const QString &user)
{
    // The values follow the column order group, value, user, name, registration time, which the
    // group '300' inserts below also rely on.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO code_mst VALUES ('100', ?, ?, ?, ?)"), {value, user, name, kTime}));
}

void TestSettingsCard::tick(SettingsCard &card, const QString &name)
{
    TableModel_Code *model = card.tableModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->rows().at(row).cells.value(0) == name) {
            QVERIFY(model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole));
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row ") + name));
}

// The next value is one above the highest number the subscriber uses. With 1, 2 and 10 the numeric
// maximum gives 11; a textual maximum would pick 2. A memo_mst anniversary using value 7 of a
// deleted kind lifts the next value from 2 to 8, so that value is not handed out again.
void TestSettingsCard::addSendsFirstThenInsertsTheNextValue_data()
{
    QTest::addColumn<QStringList>("existing"); // value:name pairs of the subscriber's kinds
    QTest::addColumn<QString>("orphanValue");  // an anniversary whose kind was deleted, or empty
    QTest::addColumn<QString>("expected");
    QTest::newRow("first kind") << QStringList{} << QString() << QStringLiteral("1");
    QTest::newRow("numeric maximum") << QStringList{QStringLiteral("1:a"), QStringLiteral("2:b"),
                                                    QStringLiteral("10:c")}
                                     << QString() << QStringLiteral("11");
    QTest::newRow("deleted kind still used by an anniversary")
        << QStringList{QStringLiteral("1:a")} << QStringLiteral("7") << QStringLiteral("8");
}

void TestSettingsCard::addSendsFirstThenInsertsTheNextValue()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, orphanValue);
    QFETCH(QString, expected);
    for (const QString &pair : existing) {
        // Splits a pair such as 10:c into value 10 and name c.
        addKind(pair.section(QLatin1Char(':'), 0, 0), pair.section(QLatin1Char(':'), 1));
    }
    // Another subscriber's higher value is not looked at.
    addKind(QStringLiteral("50"), QStringLiteral("other"), QStringLiteral("lee"));
    if (!orphanValue.isEmpty()) {
        // Adds an anniversary in group '100' whose value has no matching kind row.
        QVERIFY(
            m_env.exec(QStringLiteral("INSERT INTO memo_mst (user_id, tel_grp, tel_no, memo_date, code_grp, "
                                      "code_valu, regi_date) VALUES (?, '011', '1111111', '1990-05-05', '100', ?, ?)"),
                       {kUser, orphanValue, kTime}));
    }
    All_DataBase db;
    SettingsCard card(db);
    auto *name = find<QLineEdit>(card, "func_JTxtFld_mem_day");
    name->setText(QStringLiteral("결혼 기념일"));
    // The checks that follow need: no box, exactly one request, the new row stored with the
    // computed value, the name shown in the table, and the input field cleared.
    find<QPushButton>(card, "func_JBtn_Code_Insert")->click();

    QCOMPARE(m_boxes.texts(), QStringList{});
    // The name travels unescaped, space included, between &-separated key=value fields. Names
    // containing & or = are refused before sending, as refusedBeforeAnyRequest shows.
    QCOMPARE(m_server.requestTexts(), QStringList{QStringLiteral("cmd=in_code_mst&code=100&code_valu=") + expected +
                                                  QStringLiteral("&user_id=kim&name=결혼 기념일&regi_date=") + kTime});
    QVERIFY(kinds().contains(expected + QStringLiteral("|kim|결혼 기념일|") + kTime));
    QVERIFY(tableNames(*card.tableModel()).contains(QStringLiteral("결혼 기념일")));
    QVERIFY(name->text().isEmpty());
}

void TestSettingsCard::anotherProgramAddsAKind_data()
{
    QTest::addColumn<QString>("afterwards"); // what the other program does once it holds the lock
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("boxes");

    const QString request = QStringLiteral("cmd=in_code_mst&code=100&code_valu=%1&user_id=kim&name=결혼 기념일"
                                           "&regi_date=") +
                            kTime;
    // The other program's kind takes value 1 and is committed after 0.8 s, inside the 2 s
    // time-out. The card waits for it, then sees maximum 1 and sends 2.
    QTest::newRow("its kind committed within the time-out")
        << QStringLiteral(".system sleep 0.8\nCOMMIT;")
        << QStringList{QStringLiteral("1|kim|회갑|") + kTime, QStringLiteral("2|kim|결혼 기념일|") + kTime}
        << QStringList{request.arg(2)} << QStringList();
    // With no follow-up script the transaction stays open. The card gives up after the time-out
    // and explains with a box, and the other program's uncommitted row never appears, so no kinds
    // are listed.
    QTest::newRow("the lock kept past the time-out")
        << QString() << QStringList() << QStringList()
        << QStringList{QStringLiteral("로컬 데이터베이스를 다른 프로그램이 사용하고 있습니다(파일이 잠겨 있습니다). "
                                      "그 프로그램을 닫은 뒤 다시 시도하세요.")};
}

// Another program adds a kind of the same subscriber at the same moment: the value
// is read under the write lock, so the two kinds never share one. A lock kept past
// the busy time-out adds nothing, here or on the server, and says why.
void TestSettingsCard::anotherProgramAddsAKind()
{
    QFETCH(QString, afterwards);
    QFETCH(QStringList, kinds);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, boxes);
    // Two seconds lets the 0.8 s commit through, while the held lock fails the click quickly.
    m_env.setBusyTimeout(2000);
    All_DataBase db;
    SettingsCard card(db);
    auto *name = find<QLineEdit>(card, "func_JTxtFld_mem_day");
    name->setText(QStringLiteral("결혼 기념일"));
    LockHolder other(
        m_env.databaseFile(),
        QStringLiteral("BEGIN IMMEDIATE;\n"
                       "INSERT INTO code_mst SELECT '100', COALESCE(MAX(CAST(code_valu AS INTEGER)), 0) + 1, "
                       "'kim', '회갑', '%1' FROM code_mst WHERE user_id = 'kim' AND code_grp = '100';")
            .arg(kTime),
        afterwards);
    // The click must come only once the other program holds the write lock; otherwise the card
    // could finish first and no contention would be tested.
    QVERIFY(other.waitUntilHeld());

    find<QPushButton>(card, "func_JBtn_Code_Insert")->click();

    QCOMPARE(m_boxes.texts(), boxes);
    QCOMPARE(m_server.requestTexts(), requests);
    QCOMPARE(this->kinds(), kinds);
    // The name field is cleared only when the add succeeds.
    QCOMPARE(name->text().isEmpty(), boxes.isEmpty());
}

void TestSettingsCard::deleteSendsEachTickedNameAndRemovesAllOfIt()
{
    // The subscriber gets two kinds with the same name, and another subscriber gets one, to show
    // how deletion treats duplicates.
    addKind(QStringLiteral("1"), QStringLiteral("생일"));
    addKind(QStringLiteral("2"), QStringLiteral("생일"));
    addKind(QStringLiteral("3"), QStringLiteral("회갑"));
    addKind(QStringLiteral("4"), QStringLiteral("개업"));
    addKind(QStringLiteral("1"), QStringLiteral("생일"), QStringLiteral("lee"));
    All_DataBase db;
    SettingsCard card(db);
    // Only the subscriber's four rows are listed, duplicates included, ordered by name rather than
    // by value.
    QCOMPARE(tableNames(*card.tableModel()), (QStringList{QStringLiteral("개업"), QStringLiteral("생일"),
                                                          QStringLiteral("생일"), QStringLiteral("회갑")}));
    // Only the first matching row is ticked, yet both of the subscriber's rows with that name go.
    tick(card, QStringLiteral("생일"));
    tick(card, QStringLiteral("회갑"));
    find<QPushButton>(card, "func_JBtn_Code_Del")->click();

    QCOMPARE(m_boxes.texts(), QStringList{});
    // One request is sent per ticked name, carrying the name and the user but no value.
    QCOMPARE(m_server.requestTexts(), (QStringList{QStringLiteral("cmd=del_code_mst&user_id=kim&name=생일"),
                                                   QStringLiteral("cmd=del_code_mst&user_id=kim&name=회갑")}));
    // The other subscriber's row with the same name stays.
    QCOMPARE(kinds(), (QStringList{QStringLiteral("1|lee|생일|") + kTime, QStringLiteral("4|kim|개업|") + kTime}));
    QCOMPARE(tableNames(*card.tableModel()), QStringList{QStringLiteral("개업")});
    // The table is reloaded after the delete, so the remaining row comes back unticked.
    QVERIFY(!card.tableModel()->rows().first().ticked);
}

void TestSettingsCard::refusedBeforeAnyRequest_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty name") << QString() << QStringLiteral("func_JBtn_Code_Insert") << kWarning
                                << QStringLiteral("기념일명을 입력해 주세요");
    QTest::newRow("name with &") << QStringLiteral("생일&회갑") << QStringLiteral("func_JBtn_Code_Insert")
                                 << QStringLiteral("알림") << QStringLiteral("&, = 문자는 사용할 수 없습니다.");
    QTest::newRow("name with =") << QStringLiteral("a=b") << QStringLiteral("func_JBtn_Code_Insert")
                                 << QStringLiteral("알림") << QStringLiteral("&, = 문자는 사용할 수 없습니다.");
    // 75,000 bytes on the wire: more than one request carries.
    QTest::newRow("name too long for one request")
        << QString(25000, QChar(0xAC00)) << QStringLiteral("func_JBtn_Code_Insert") << QStringLiteral("알림")
        << QStringLiteral("입력한 내용이 너무 깁니다.");
    // Delete is refused with an empty field, because no row is ticked.
    QTest::newRow("delete with nothing ticked") << QString() << QStringLiteral("func_JBtn_Code_Del") << kWarning
                                                << QStringLiteral("테이블에서 기념일을 선택해주세요");
}

void TestSettingsCard::refusedBeforeAnyRequest()
{
    QFETCH(QString, name);
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    addKind(QStringLiteral("1"), QStringLiteral("생일"));
    All_DataBase db;
    SettingsCard card(db);
    find<QLineEdit>(card, "func_JTxtFld_mem_day")->setText(name);
    card.findChild<QPushButton *>(button)->click();
    QCOMPARE(m_boxes.texts(), QStringList{message});
    QCOMPARE(m_boxes.boxes.first().caption, caption);
    // Every refusal uses the information icon, whichever caption it has.
    QCOMPARE(m_boxes.boxes.first().icon, MessageBoxes::Icon::Information);
    // Waiting for the server to go idle first means a late connection would still be counted.
    QVERIFY(m_server.waitUntilIdle());
    QCOMPARE(m_server.connectionCount(), 0);
    QCOMPARE(kinds(), QStringList{QStringLiteral("1|kim|생일|") + kTime});
}

void TestSettingsCard::transportFailureChangesNothing_data()
{
    QTest::addColumn<bool>("add");
    QTest::newRow("add") << true;
    QTest::newRow("delete") << false;
}

void TestSettingsCard::transportFailureChangesNothing()
{
    QFETCH(bool, add);
    addKind(QStringLiteral("1"), QStringLiteral("생일"));
    addKind(QStringLiteral("2"), QStringLiteral("회갑"));
    All_DataBase db;
    SettingsCard card(db);
    const QStringList before = kinds();
    // Every connection from here on is closed without an answer.
    m_server.setDefaultAction(FakeAccountServer::Action::closeWithoutReply());
    if (add) {
        find<QLineEdit>(card, "func_JTxtFld_mem_day")->setText(QStringLiteral("개업"));
        find<QPushButton>(card, "func_JBtn_Code_Insert")->click();
    } else {
        tick(card, QStringLiteral("생일"));
        tick(card, QStringLiteral("회갑"));
        find<QPushButton>(card, "func_JBtn_Code_Del")->click();
    }
    // One request in both rows: the delete stops after the first failed name instead of sending
    // the second.
    QCOMPARE(m_server.requestTexts().size(), 1);
    QCOMPARE(m_boxes.texts(), QStringList{kOffline});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    // Nothing changes locally when the server gives no reply, for the add and for the delete.
    QCOMPARE(kinds(), before);
    QCOMPARE(tableNames(*card.tableModel()), (QStringList{QStringLiteral("생일"), QStringLiteral("회갑")}));
}

void TestSettingsCard::timingShowsTheStoredValueAndKeepsTheOthers_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QString>("expected");
    // The timing is five characters: one for days, two for the hour, two for the minute. So 10930
    // shows 1, 09 and 30, and picking days 2 keeps the rest, giving 20930.
    QTest::newRow("stored 1 day 09:30, pick days 2")
        << QStringLiteral("10930") << QStringList{QStringLiteral("1"), QStringLiteral("09"), QStringLiteral("30")}
        << QStringLiteral("func_JCmb_mem_Day") << QStringLiteral("2") << QStringLiteral("20930");
    // Hours run 01 to 24 and minutes 01 to 60, so 24 and 60 are valid stored parts.
    QTest::newRow("stored 7 days 24:60, pick minute 01")
        << QStringLiteral("72460") << QStringList{QStringLiteral("7"), QStringLiteral("24"), QStringLiteral("60")}
        << QStringLiteral("func_JCmb_Minu") << QStringLiteral("01") << QStringLiteral("72401");
}

void TestSettingsCard::timingShowsTheStoredValueAndKeepsTheOthers()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, shown);
    QFETCH(QString, combo);
    QFETCH(QString, pick);
    QFETCH(QString, expected);
    storeTimingRow(stored);
    All_DataBase db;
    SettingsCard card(db);
    auto *days = find<QComboBox>(card, "func_JCmb_mem_Day");
    auto *hour = find<QComboBox>(card, "func_JCmb_Hour");
    auto *minute = find<QComboBox>(card, "func_JCmb_Minu");
    QCOMPARE((QStringList{days->currentText(), hour->currentText(), minute->currentText()}), shown);
    QCOMPARE(days->count(), 7);
    QCOMPARE((QStringList{hour->itemText(0), hour->itemText(23)}), (QStringList{"01", "24"}));
    QCOMPARE((QStringList{minute->itemText(0), minute->itemText(59)}), (QStringList{"01", "60"}));
    // Neither building the card nor picking the item already selected stores anything.
    const QStringList untouched{QStringLiteral("1|") + stored};
    QComboBox *picked = card.findChild<QComboBox *>(combo);
    // Selecting the current index again emits no change signal in Qt, so nothing may be stored.
    picked->setCurrentIndex(picked->currentIndex());
    QCOMPARE(timingRows(), untouched);

    picked->setCurrentText(pick);
    QCOMPARE(timingRows(), QStringList{QStringLiteral("1|") + expected});
    // The other subscriber's timing row stays as stored.
    QCOMPARE(timingRows(QStringLiteral("lee")), QStringList{QStringLiteral("1|10101")});
    QVERIFY(m_server.waitUntilIdle());
    // The timing is stored only locally and never reaches the account server.
    QCOMPARE(m_server.connectionCount(), 0);
}

void TestSettingsCard::storeTimingRow(const QString &stored)
{
    // isNull separates a null text, which stores no row, from a text such as 9x, which stores one.
    if (!stored.isNull()) {
        QVERIFY(
            m_env.exec(QStringLiteral("INSERT INTO code_mst VALUES ('300', '1', ?, ?, ?)"), {kUser, stored, kTime}));
    }
    // Another subscriber's timing is neither shown nor touched.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO code_mst VALUES ('300', '1', 'lee', '10101', ?)"), {kTime}));
}

void TestSettingsCard::timingWithoutAStoredTimeShowsNoChoice_data()
{
    QTest::addColumn<QString>("stored"); // null: no timing row
    QTest::addColumn<QStringList>("shown");
    // Each pick as combo=item, and the timing stored after it ("" while none is).
    QTest::addColumn<QStringList>("picks");
    QTest::addColumn<QStringList>("afterEach");
    const QStringList pickDefaults{QStringLiteral("func_JCmb_mem_Day=4"), QStringLiteral("func_JCmb_Hour=24"),
                                   QStringLiteral("func_JCmb_Minu=28"), QStringLiteral("func_JCmb_Hour=09")};
    // With no row, the day and hour picks store nothing. The minute pick completes 4, 24, 28,
    // which is stored as 42428, and the later hour pick rewrites it to 40928.
    QTest::newRow("no timing row") << QString() << QStringList{QString(), QString(), QString()} << pickDefaults
                                   << QStringList{QString(), QString(), QStringLiteral("42428"),
                                                  QStringLiteral("40928")};
    // 9x cannot be read, so all combos stay blank and 9x is kept until all three are chosen. Then
    // it is overwritten.
    QTest::newRow("unreadable timing") << QStringLiteral("9x") << QStringList{QString(), QString(), QString()}
                                       << pickDefaults
                                       << QStringList{QStringLiteral("9x"), QStringLiteral("9x"),
                                                      QStringLiteral("42428"), QStringLiteral("40928")};
    // Days 8 is outside 1 to 7, so only the day combo is blank. Picking hour 10 stores nothing,
    // and picking days 2 then stores 21030.
    QTest::newRow("days out of range") << QStringLiteral("80930")
                                       << QStringList{QString(), QStringLiteral("09"), QStringLiteral("30")}
                                       << QStringList{QStringLiteral("func_JCmb_Hour=10"),
                                                      QStringLiteral("func_JCmb_mem_Day=2")}
                                       << QStringList{QStringLiteral("80930"), QStringLiteral("21030")};
}

// A card never shows a time that is not stored: a combo without a stored part shows
// no choice, and the timing is stored once all three have one.
void TestSettingsCard::timingWithoutAStoredTimeShowsNoChoice()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, picks);
    QFETCH(QStringList, afterEach);
    storeTimingRow(stored);
    // Returns a null text when no row exists, so it compares equal to the null stored value.
    const auto storedNow = [this] {
        const QStringList rows = timingRows();
        return rows.isEmpty() ? QString() : rows.value(0).section(QLatin1Char('|'), 1);
    };
    {
        // This card and its database live only inside the block, so the second card below reads
        // what the first one stored.
        All_DataBase db;
        SettingsCard card(db);
        const QList<QComboBox *> combos{find<QComboBox>(card, "func_JCmb_mem_Day"),
                                        find<QComboBox>(card, "func_JCmb_Hour"),
                                        find<QComboBox>(card, "func_JCmb_Minu")};
        for (int i = 0; i < combos.size(); ++i) {
            QCOMPARE(combos.at(i)->currentText(), shown.at(i));
            // A blank combo must have no current item, not an item with empty text.
            QCOMPARE(combos.at(i)->currentIndex() < 0, shown.at(i).isEmpty());
        }
        QCOMPARE(storedNow(), stored);
        for (int i = 0; i < picks.size(); ++i) {
            const QString pick = picks.at(i);
            card.findChild<QComboBox *>(pick.section(QLatin1Char('='), 0, 0))
                ->setCurrentText(pick.section(QLatin1Char('='), 1));
            // The failure message shows the pick and what was stored after it.
            QVERIFY2(storedNow() == afterEach.at(i), qPrintable(pick + QStringLiteral(": ") + storedNow()));
        }
    }
    QCOMPARE(timingRows(QStringLiteral("lee")), QStringList{QStringLiteral("1|10101")});

    // The next card shows the stored time as it is, and building it stores nothing.
    All_DataBase db;
    SettingsCard card(db);
    const QString last = afterEach.last();
    // The last stored timing is split as 1, 2 and 2 characters to match the three combos.
    QCOMPARE((QStringList{find<QComboBox>(card, "func_JCmb_mem_Day")->currentText(),
                          find<QComboBox>(card, "func_JCmb_Hour")->currentText(),
                          find<QComboBox>(card, "func_JCmb_Minu")->currentText()}),
             (QStringList{last.left(1), last.mid(1, 2), last.mid(3, 2)}));
    QCOMPARE(storedNow(), last);
    QCOMPARE(m_server.connectionCount(), 0);
}

void TestSettingsCard::sendingMethodIsShownButNeverChanged()
{
    // The group '200' row is changed so that its value and name can be seen not to change
    // afterwards.
    QVERIFY(m_env.exec(QStringLiteral("UPDATE code_mst SET code_valu = '2', name = 'Kestro주니어로 전송' "
                                      "WHERE code_grp = '200'")));
    const QStringList method = m_env.rows(QStringLiteral("SELECT * FROM code_mst WHERE code_grp = '200'"));
    All_DataBase db;
    SettingsCard card(db);
    auto *combo = find<QComboBox>(card, "func_JCmb_sms_type");
    QVERIFY(!combo->isEnabled());
    // The disabled combo shows its first item, while the second item takes its text from the name
    // in the group '200' row.
    QCOMPARE(combo->currentText(), QStringLiteral("인터넷으로 전송"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Kestro주니어로 전송"));
    // Changing the timing and adding a kind must leave the group '200' row exactly as it was
    // snapshotted.
    find<QComboBox>(card, "func_JCmb_Hour")->setCurrentText(QStringLiteral("10"));
    find<QLineEdit>(card, "func_JTxtFld_mem_day")->setText(QStringLiteral("생일"));
    find<QPushButton>(card, "func_JBtn_Code_Insert")->click();
    QCOMPARE(m_env.rows(QStringLiteral("SELECT * FROM code_mst WHERE code_grp = '200'")), method);
}

void TestSettingsCard::tableModelIsConsistent()
{
    addKind(QStringLiteral("1"), QStringLiteral("생일"));
    addKind(QStringLiteral("2"), QStringLiteral("회갑"));
    All_DataBase db;
    TableModel_Code model(db);
    // The tester checks the model's structural rules on every change and reports through QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("S"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("기념일"));
    // Only the check column accepts a state change; the name column refuses edits and is not
    // flagged editable.
    QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!model.setData(model.index(1, 1), QStringLiteral("바꿈"), Qt::EditRole));
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    // Reloading the table clears every tick.
    model.changeTable();
    QVERIFY(std::none_of(model.rows().begin(), model.rows().end(), [](const auto &row) { return row.ticked; }));
}

QTEST_MAIN(TestSettingsCard)
#include "tst_settings_card.moc"
