/*
 * Drives the address-book card through its own widgets against a fake account server and a test
 * database. It checks three things: the request texts the server received, the message boxes that
 * were recorded, and the rows left in the tables. Each test builds an All_DataBase and an
 * AddressBookCard, fills fields and presses buttons found by object name, then compares the
 * database through addressBook and the card's tree and table models through treePaths and
 * tableRows. initTestCase points the account settings at the fake server once. init resets the
 * database, server and boxes and sets the user identity before every test. fill seeds a fixed
 * address book for the tests that need existing data.
 */
#include "addressbookcard.h"
#include "all_database.h"
#include "corvella_renderer.h"
#include "fakeaccountserver.h"
#include "livewindows.h"
#include "paintgaps.h"
#include "recorders.h"
#include "stringtreemodel.h"
#include "tablemodel1.h"
#include "testenvironment.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

namespace {

// User id and time stamp that init installs; both appear in every expected request and in the rows
// fill inserts, so expected texts can be built from them.
const QString kUser = QStringLiteral("kim");
const QString kTime = QStringLiteral("2026-12-16 09:00:00");
// Message box text the card is expected to show when the server closes a connection without
// replying.
const QString kOffline = QStringLiteral("서버 시스템을 점검중입니다.잠시 후 접속하세요");

// Every row of the three address-book tables and the anniversaries, for before/after comparisons.
QStringList addressBook(const TestEnvironment &env)
{
    // The four lists are joined in a fixed order, and each query is sorted, so one QCOMPARE checks
    // the whole address book regardless of insertion order; each row comes back with its columns
    // joined by '|', as in "A|016|2222222|x".
    return env.rows(QStringLiteral("SELECT grp_name, grp_desc FROM grp_mst ORDER BY grp_name")) +
           env.rows(QStringLiteral("SELECT tel_grp, tel_no, cust_name FROM cust_mst ORDER BY tel_no")) +
           env.rows(QStringLiteral("SELECT grp_name, tel_grp, tel_no, cust_name FROM cust_grp_lst "
                                   "ORDER BY grp_name, tel_no")) +
           env.rows(QStringLiteral("SELECT tel_grp, tel_no, memo_date FROM memo_mst ORDER BY memo_date"));
}

// The tree as "parent/child" paths below the root, with the root itself first.
QStringList treePaths(const StringTreeModel &model)
{
    // The root is listed before its groups, so an empty tree still yields one entry.
    const QModelIndex root = model.rootIndex();
    QStringList paths{root.data().toString()};
    // Only two levels below the root are walked; for the seeded data this gives the root label,
    // "A", "A/x", "A/y", "B", and B's single placeholder child.
    for (int g = 0; g < model.rowCount(root); ++g) {
        const QModelIndex group = model.index(g, 0, root);
        paths << group.data().toString();
        for (int m = 0; m < model.rowCount(group); ++m) {
            paths << group.data().toString() + QLatin1Char('/') + model.index(m, 0, group).data().toString();
        }
    }
    return paths;
}

// Reduces each row to "name|phone", where phone is already formatted as "tel_grp-tel_no", for
// example "x|016-2222222"; the tick state is deliberately left out and checked separately.
QStringList tableRows(const TableModel1 &model)
{
    QStringList rows;
    for (const TableModel1::Row &row : model.rows()) {
        rows << row.name + QLatin1Char('|') + row.phone;
    }
    return rows;
}

} // namespace

// Every slot works on a fresh card and, through init, a reset database and server; the private
// helpers act on the card the way a user would.
class TestAddressBookCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void addGroupAndCustomerToIt();
    void addingKnownNumberChangesNothingQuietly();
    void removeCustomer();
    void takeOutRemovesEveryMemberOfThatName();
    void transportFailureLeavesTablesUnchanged_data();
    void transportFailureLeavesTablesUnchanged();
    void structureCharactersRefusedBeforeAnyRequest_data();
    void structureCharactersRefusedBeforeAnyRequest();
    void nameTooLongForOneRequestIsRefused();
    void numberFieldTakesDigitsOnly();
    void rendererPicksIconByNodeState();
    void tableModelIsConsistent();
    void customerTableColumnWidths();
    void mouseTickReachesTheActions_data();
    void mouseTickReachesTheActions();
    void cardLivesWhileServerIsSlow();

private:
    void fill();
    // qFatal stops the whole run instead of failing one test, since every later step would
    // dereference the missing control.
    template <typename T> T *find(AddressBookCard &card, const char *name)
    {
        T *widget = card.findChild<T *>(QString::fromLatin1(name));
        if (!widget) {
            qFatal("no control %s", name);
        }
        return widget;
    }
    // click() emits clicked synchronously, so the card's handler and any server round trip have
    // finished when press returns.
    void press(AddressBookCard &card, const char *name) { find<QPushButton>(card, name)->click(); }
    void tick(AddressBookCard &card, const QString &phone);
    void select(AddressBookCard &card, const QString &path);

    // Shared across tests but reset in init; m_server records each request text and connection,
    // and m_boxes records the message boxes the card raises, with their text and caption.
    TestEnvironment m_env;
    FakeAccountServer m_server;
    RecordingBoxes m_boxes;
    LiveWindows m_liveWindows;
};

void TestAddressBookCard::initTestCase()
{
    // A zero port would leave the card nothing to connect to, so the whole test case stops here
    // before any test runs.
    QVERIFY(m_server.port() != 0);
    m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("127.0.0.1"));
    // Settings are written once; every card built later reads this host and port when it sends a
    // request.
    m_env.setSetting(QStringLiteral("account/port"), m_server.port());
}

void TestAddressBookCard::init()
{
    // Each test starts with empty tables, no recorded requests and no recorded boxes, so counts
    // such as connectionCount() == 0 are meaningful.
    QVERIFY(m_env.resetDatabase());
    m_server.reset();
    m_boxes.clear();
    // The card puts these values into each request as user_id and regi_date, which is why expected
    // texts end in "regi_date=" + kTime.
    User::userid = kUser;
    User::login_time = kTime;
}

// Group A with x (016) and y (011), empty group B, customer z in no group; y has an anniversary.
void TestAddressBookCard::fill()
{
    // Each group's description equals its name, which is why addressBook lists them as "A|A" and
    // "B|B".
    for (const QString &group : {QStringLiteral("A"), QStringLiteral("B")}) {
        QVERIFY(m_env.exec(QStringLiteral("INSERT INTO grp_mst VALUES (?, ?, ?, ?)"), {group, kUser, group, kTime}));
    }
    const QList<QStringList> customers{{QStringLiteral("011"), QStringLiteral("1111111"), QStringLiteral("y")},
                                       {QStringLiteral("016"), QStringLiteral("2222222"), QStringLiteral("x")},
                                       {QStringLiteral("017"), QStringLiteral("3333333"), QStringLiteral("z")}};
    // Customers are inserted by number order: 011 is y, 016 is x, 017 is z, and the card's table
    // shows them in that order, so row 2 is z.
    for (const QStringList &c : customers) {
        QVERIFY(m_env.exec(QStringLiteral("INSERT INTO cust_mst (user_id, tel_grp, tel_no, cust_name, regi_date) "
                                          "VALUES (?, ?, ?, ?, ?)"),
                           {kUser, c[0], c[1], c[2], kTime}));
        // Only x and y join group A; z belongs to no group, and B stays empty.
        if (c[2] != QLatin1String("z")) {
            QVERIFY(m_env.exec(QStringLiteral("INSERT INTO cust_grp_lst VALUES (?, ?, ?, 'A', ?, ?)"),
                               {kUser, c[0], c[1], c[2], kTime}));
        }
    }
    // Only y has an anniversary; removeCustomer expects this memo row to disappear along with y.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO memo_mst (user_id, tel_grp, tel_no, memo_date, code_grp, code_valu, "
                                      "regi_date) VALUES (?, '011', '1111111', '1990-05-05', '100', '1', ?)"),
                       {kUser, kTime}));
}

// Ticks the row through setData with CheckStateRole, as the table view would. QVERIFY and QFAIL
// return only from this helper, so the calling test goes on running after a failure is recorded.
void TestAddressBookCard::tick(AddressBookCard &card, const QString &phone)
{
    TableModel1 *model = card.tableModel();
    // Rows are looked up by their formatted phone, because names can repeat.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->rows().at(row).phone == phone) {
            QVERIFY(model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole));
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row ") + phone));
}

// Walks the path one label at a time from the root; for "A/y" it matches "A" among the root's
// children, then "y" among A's children.
void TestAddressBookCard::select(AddressBookCard &card, const QString &path)
{
    const StringTreeModel *model = card.treeModel();
    QModelIndex index = model->rootIndex();
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // match starts at the first child of the current node and is not recursive, so it searches
        // only that level and takes the first exact display match.
        const QModelIndexList found =
            model->match(model->index(0, 0, index), Qt::DisplayRole, part, 1, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(path));
        index = found.first();
    }
    // Setting the view's current index is how the card learns which node is chosen, so the button
    // handlers read it the same way as after a mouse click.
    find<QTreeView>(card, "grp_JTree1")->setCurrentIndex(index);
}

void TestAddressBookCard::addGroupAndCustomerToIt()
{
    All_DataBase db;
    AddressBookCard card(db);
    // historyListsChanged is expected once after the group add; memberListChanged is expected
    // twice across the customer add and the put-into-group press.
    QSignalSpy historyReloads(&card, &AddressBookCard::historyListsChanged);
    QSignalSpy memberReloads(&card, &AddressBookCard::memberListChanged);

    find<QLineEdit>(card, "grp_JTxtFld_Grp_Name")->setText(QStringLiteral("친구"));
    find<QLineEdit>(card, "grp_JTxtFld_Grp_Desc")->setText(QStringLiteral("고교 동창"));
    press(card, "grp_jbtn_group_add");
    QCOMPARE(historyReloads.count(), 1);
    // A successful group add clears the name field.
    QVERIFY(find<QLineEdit>(card, "grp_JTxtFld_Grp_Name")->text().isEmpty());

    find<QLineEdit>(card, "grp_JTxtFld_Cust_Name")->setText(QStringLiteral("홍길동"));
    find<QComboBox>(card, "grp_JComb_tel_grp")->setCurrentText(QStringLiteral("016"));
    find<QLineEdit>(card, "grp_JTxtFld_Tel_No")->setText(QStringLiteral("12345678"));
    press(card, "grp_jbtn_pe_add");
    // After a customer is added, the number-prefix combo goes back to "011".
    QCOMPARE(find<QComboBox>(card, "grp_JComb_tel_grp")->currentText(), QStringLiteral("011"));

    tick(card, QStringLiteral("016-12345678"));
    select(card, QStringLiteral("친구"));
    press(card, "grp_jbtn_add");

    // An empty list proves no message box was raised during the whole sequence.
    QCOMPARE(m_boxes.texts(), QStringList{});
    QCOMPARE(m_server.requestTexts(),
             (QStringList{
                 QStringLiteral("cmd=in_grp_mst&grp_name=친구&user_id=kim&grp_desc=고교 동창&regi_date=") + kTime,
                 QStringLiteral("cmd=in_cust_mst&user_id=kim&tel_grp=016&tel_no=12345678&cust_name=홍길동&regi_date=") +
                     kTime,
                 QStringLiteral("cmd=in_cust_grp_lst&user_id=kim&tel_grp=016&tel_no=12345678&grp_name=친구&"
                                "cust_name=홍길동&regi_date=") +
                     kTime}));
    QCOMPARE(addressBook(m_env), (QStringList{QStringLiteral("친구|고교 동창"), QStringLiteral("016|12345678|홍길동"),
                                              QStringLiteral("친구|016|12345678|홍길동")}));
    QCOMPARE(treePaths(*card.treeModel()),
             (QStringList{QStringLiteral("전체"), QStringLiteral("친구"), QStringLiteral("친구/홍길동")}));
    QCOMPARE(tableRows(*card.tableModel()), QStringList{QStringLiteral("홍길동|016-12345678")});
    // Ticks are cleared once the ticked customers have been put into the group.
    QVERIFY(!card.tableModel()->rows().first().ticked);
    QCOMPARE(memberReloads.count(), 2);
}

void TestAddressBookCard::addingKnownNumberChangesNothingQuietly()
{
    fill();
    All_DataBase db;
    AddressBookCard card(db);
    find<QLineEdit>(card, "grp_JTxtFld_Cust_Name")->setText(QStringLiteral("새이름"));
    find<QComboBox>(card, "grp_JComb_tel_grp")->setCurrentText(QStringLiteral("011"));
    find<QLineEdit>(card, "grp_JTxtFld_Tel_No")->setText(QStringLiteral("1111111"));
    QByteArray errors;
    {
        // Captures stderr, file descriptor 2, only for this block, so anything the card prints
        // while pressing the button can be checked.
        CapturedOutput err(2);
        press(card, "grp_jbtn_pe_add");
        errors = err.text();
    }
    QCOMPARE(errors, QByteArray());
    QCOMPARE(m_boxes.texts(), QStringList{});
    // The duplicate number is still sent to the server, but the existing row keeps its name "y".
    // No error text and no box appear, and both fields are cleared as after a normal add.
    QCOMPARE(m_server.requestTexts(),
             QStringList{QStringLiteral("cmd=in_cust_mst&user_id=kim&tel_grp=011&tel_no=1111111&cust_name=새이름&"
                                        "regi_date=") +
                         kTime});
    QCOMPARE(m_env.rows(QStringLiteral("SELECT cust_name FROM cust_mst WHERE tel_no = '1111111'")),
             QStringList{QStringLiteral("y")});
    QVERIFY(find<QLineEdit>(card, "grp_JTxtFld_Tel_No")->text().isEmpty());
    QVERIFY(find<QLineEdit>(card, "grp_JTxtFld_Cust_Name")->text().isEmpty());
}

void TestAddressBookCard::removeCustomer()
{
    fill();
    All_DataBase db;
    AddressBookCard card(db);
    tick(card, QStringLiteral("011-1111111"));
    // Only the ticked y is deleted, and the request names it by prefix and number.
    press(card, "grp_jbtn_pe_del");
    QCOMPARE(m_server.requestTexts(),
             QStringList{QStringLiteral("cmd=del_cust_mst&user_id=kim&tel_grp=011&tel_no=1111111")});
    // Deleting y also drops its group membership and its anniversary, which is why the memo row is
    // absent.
    QCOMPARE(addressBook(m_env),
             (QStringList{QStringLiteral("A|A"), QStringLiteral("B|B"), QStringLiteral("016|2222222|x"),
                          QStringLiteral("017|3333333|z"), QStringLiteral("A|016|2222222|x")}));
    // Group A keeps only x, and empty group B still shows its placeholder child.
    QCOMPARE(treePaths(*card.treeModel()),
             (QStringList{QStringLiteral("전체"), QStringLiteral("A"), QStringLiteral("A/x"), QStringLiteral("B"),
                          QStringLiteral("B/없음")}));
    QCOMPARE(tableRows(*card.tableModel()),
             (QStringList{QStringLiteral("x|016-2222222"), QStringLiteral("z|017-3333333")}));
}

void TestAddressBookCard::takeOutRemovesEveryMemberOfThatName()
{
    fill();
    // A second "x" under another number: both go, as the server removes by group and name.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO cust_grp_lst VALUES (?, '018', '4444444', 'A', 'x', ?)"),
                       {kUser, kTime}));
    All_DataBase db;
    AddressBookCard card(db);
    const StringTreeModel *model = card.treeModel();
    // Group A is row 0 under the root; both members named x sit here, so they are told apart by
    // PhoneRole below.
    const QModelIndex groupA = model->index(0, 0, model->rootIndex());
    QModelIndex secondX;
    for (int row = 0; row < model->rowCount(groupA); ++row) {
        if (model->index(row, 0, groupA).data(StringTreeModel::PhoneRole) == QStringLiteral("018-4444444")) {
            secondX = model->index(row, 0, groupA);
        }
    }
    QVERIFY(secondX.isValid());
    find<QTreeView>(card, "grp_JTree1")->setCurrentIndex(secondX);
    // The request carries only group and name, not the number, so the server removes both x rows.
    press(card, "grp_jbtn_del");
    QCOMPARE(m_server.requestTexts(),
             QStringList{QStringLiteral("cmd=del_cust_grp_lst&user_id=kim&grp_name=A&cust_name=x")});
    // Only y's membership remains.
    QCOMPARE(m_env.rows(QStringLiteral("SELECT tel_grp, tel_no FROM cust_grp_lst ORDER BY tel_no")),
             QStringList{QStringLiteral("011|1111111")});
    QCOMPARE(treePaths(*card.treeModel()),
             (QStringList{QStringLiteral("전체"), QStringLiteral("A"), QStringLiteral("A/y"), QStringLiteral("B"),
                          QStringLiteral("B/없음")}));
}

void TestAddressBookCard::transportFailureLeavesTablesUnchanged_data()
{
    // Each row names one of the six address-book actions; the test runs the inputs for that action
    // while the server drops every connection.
    QTest::addColumn<QString>("action");
    QTest::newRow("new group") << QStringLiteral("group add");
    QTest::newRow("delete group") << QStringLiteral("group del");
    QTest::newRow("new customer") << QStringLiteral("customer add");
    QTest::newRow("delete ticked customer") << QStringLiteral("customer del");
    QTest::newRow("put into group") << QStringLiteral("into group");
    QTest::newRow("take out of group") << QStringLiteral("out of group");
}

void TestAddressBookCard::transportFailureLeavesTablesUnchanged()
{
    QFETCH(QString, action);
    fill();
    All_DataBase db;
    AddressBookCard card(db);
    // Snapshots are taken after the card has loaded and before the server is told to fail, so they
    // are the state the failure must preserve.
    const QStringList before = addressBook(m_env);
    const QStringList treeBefore = treePaths(*card.treeModel());
    m_server.setDefaultAction(FakeAccountServer::Action::closeWithoutReply());

    if (action == QLatin1String("group add")) {
        find<QLineEdit>(card, "grp_JTxtFld_Grp_Name")->setText(QStringLiteral("C"));
        find<QLineEdit>(card, "grp_JTxtFld_Grp_Desc")->setText(QStringLiteral("새 그룹"));
        press(card, "grp_jbtn_group_add");
    } else if (action == QLatin1String("group del")) {
        find<QLineEdit>(card, "grp_JTxtFld_Grp_Name")->setText(QStringLiteral("A"));
        press(card, "grp_jbtn_group_del");
    } else if (action == QLatin1String("customer add")) {
        find<QLineEdit>(card, "grp_JTxtFld_Cust_Name")->setText(QStringLiteral("새 사람"));
        find<QLineEdit>(card, "grp_JTxtFld_Tel_No")->setText(QStringLiteral("5555555"));
        press(card, "grp_jbtn_pe_add");
    } else if (action == QLatin1String("customer del")) {
        tick(card, QStringLiteral("011-1111111"));
        tick(card, QStringLiteral("017-3333333"));
        press(card, "grp_jbtn_pe_del");
    } else if (action == QLatin1String("into group")) {
        tick(card, QStringLiteral("017-3333333"));
        select(card, QStringLiteral("B"));
        press(card, "grp_jbtn_add");
    } else {
        select(card, QStringLiteral("A/y"));
        press(card, "grp_jbtn_del");
    }
    // Exactly one request is sent, with no retry, and the card shows one notice, with the caption
    // checked next.
    QCOMPARE(m_server.requestTexts().size(), 1);
    QCOMPARE(m_boxes.texts(), QStringList{kOffline});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    // Neither the database nor the tree may change when no reply arrives.
    QCOMPARE(addressBook(m_env), before);
    QCOMPARE(treePaths(*card.treeModel()), treeBefore);
}

void TestAddressBookCard::structureCharactersRefusedBeforeAnyRequest_data()
{
    // Each row puts a '&' or '=' into one field and presses the button that uses that field.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("customer name with &")
        << QStringLiteral("grp_JTxtFld_Cust_Name") << QStringLiteral("grp_jbtn_pe_add") << QStringLiteral("김&이");
    QTest::newRow("group name with =") << QStringLiteral("grp_JTxtFld_Grp_Name") << QStringLiteral("grp_jbtn_group_add")
                                       << QStringLiteral("a=b");
    QTest::newRow("description with &") << QStringLiteral("grp_JTxtFld_Grp_Desc")
                                        << QStringLiteral("grp_jbtn_group_add") << QStringLiteral("x&y");
    QTest::newRow("group to delete with &")
        << QStringLiteral("grp_JTxtFld_Grp_Name") << QStringLiteral("grp_jbtn_group_del") << QStringLiteral("A&B");
}

void TestAddressBookCard::structureCharactersRefusedBeforeAnyRequest()
{
    QFETCH(QString, field);
    QFETCH(QString, button);
    QFETCH(QString, text);
    All_DataBase db;
    AddressBookCard card(db);
    // Every other input is valid, so only the refused text can stop the action.
    find<QLineEdit>(card, "grp_JTxtFld_Cust_Name")->setText(QStringLiteral("이름"));
    find<QLineEdit>(card, "grp_JTxtFld_Tel_No")->setText(QStringLiteral("1234567"));
    find<QLineEdit>(card, "grp_JTxtFld_Grp_Name")->setText(QStringLiteral("그룹"));
    find<QLineEdit>(card, "grp_JTxtFld_Grp_Desc")->setText(QStringLiteral("설명"));
    // The field and button names come from the data rows as QString, so findChild is called
    // directly here instead of through find.
    card.findChild<QLineEdit *>(field)->setText(text);
    card.findChild<QPushButton *>(button)->click();
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("&, = 문자는 사용할 수 없습니다.")});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    // Waiting until the server is idle first means a late connection would still show up in
    // connectionCount.
    QVERIFY(m_server.waitUntilIdle());
    QCOMPARE(m_server.connectionCount(), 0);
    QCOMPARE(addressBook(m_env), QStringList{});
}

// A pasted name of 25,000 syllables (75,000 bytes on the wire) cannot go in one
// request: the card says so instead of blaming the server, and sends nothing.
void TestAddressBookCard::nameTooLongForOneRequestIsRefused()
{
    All_DataBase db;
    AddressBookCard card(db);
    find<QLineEdit>(card, "grp_JTxtFld_Cust_Name")->setText(QString(25000, QChar(0xAC00)));
    find<QLineEdit>(card, "grp_JTxtFld_Tel_No")->setText(QStringLiteral("1234567"));
    find<QPushButton>(card, "grp_jbtn_pe_add")->click();
    // The refusal uses its own message, not the offline notice, and no connection is opened.
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("입력한 내용이 너무 깁니다.")});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    QCOMPARE(m_server.connectionCount(), 0);
    QCOMPARE(addressBook(m_env), QStringList{});
}

void TestAddressBookCard::numberFieldTakesDigitsOnly()
{
    All_DataBase db;
    AddressBookCard card(db);
    // The card is shown and the field focused so key and input-method events reach the field's
    // handlers.
    card.show();
    auto *number = find<QLineEdit>(card, "grp_JTxtFld_Tel_No");
    number->setFocus();
    // "12" is accepted; the letter, Shift, Return and the committed Hangul each raise the
    // digits-only box, four in all, while Backspace removes the "2" and leaves "1".
    QTest::keyClicks(number, QStringLiteral("12"));
    QTest::keyClick(number, Qt::Key_A);
    QTest::keyClick(number, Qt::Key_Shift);
    QTest::keyClick(number, Qt::Key_Return);
    QTest::keyClick(number, Qt::Key_Backspace);
    QInputMethodEvent hangul;
    hangul.setCommitString(QStringLiteral("한"));
    QCoreApplication::sendEvent(number, &hangul);
    QCOMPARE(number->text(), QStringLiteral("1"));
    QCOMPARE(m_boxes.texts(), QStringList(4, QStringLiteral("숫자를 입력해 주세요")));
}

void TestAddressBookCard::rendererPicksIconByNodeState()
{
    fill();
    All_DataBase db;
    AddressBookCard card(db);
    auto *tree = find<QTreeView>(card, "grp_JTree1");
    // The tree's delegate must be a Corvella_Renderer; each icon gets a solid colour so the chosen
    // icon can be read back from one pixel.
    auto *renderer = qobject_cast<Corvella_Renderer *>(tree->itemDelegate());
    QVERIFY(renderer);
    QPixmap closed(8, 8), open(8, 8), leaf(8, 8);
    closed.fill(Qt::red);
    open.fill(Qt::green);
    leaf.fill(Qt::blue);
    renderer->setClosedIcon(QIcon(closed));
    renderer->setOpenIcon(QIcon(open));
    renderer->setLeafIcon(QIcon(leaf));
    const StringTreeModel *model = card.treeModel();
    const QModelIndex root = model->rootIndex();
    const QModelIndex groupA = model->index(0, 0, root);
    const QModelIndex groupB = model->index(1, 0, root);
    // The root starts expanded, so it shows the open icon, while a collapsed group shows the
    // closed icon.
    QVERIFY(tree->isExpanded(root));
    QCOMPARE(renderer->iconFor(root, tree).pixmap(8).toImage().pixelColor(2, 2), QColor(Qt::green));
    QCOMPARE(renderer->iconFor(groupA, tree).pixmap(8).toImage().pixelColor(2, 2), QColor(Qt::red));
    tree->expand(groupA);
    // Expanding group A switches its icon from closed to open.
    QCOMPARE(renderer->iconFor(groupA, tree).pixmap(8).toImage().pixelColor(2, 2), QColor(Qt::green));
    QCOMPARE(renderer->iconFor(model->index(0, 0, groupA), tree).pixmap(8).toImage().pixelColor(2, 2),
             QColor(Qt::blue));
    // B's placeholder child is drawn with the leaf icon, like a real member.
    QCOMPARE(renderer->iconFor(model->index(0, 0, groupB), tree).pixmap(8).toImage().pixelColor(2, 2),
             QColor(Qt::blue));
}

void TestAddressBookCard::tableModelIsConsistent()
{
    fill();
    All_DataBase db;
    TableModel1 model(db);
    // With QtTest reporting, the tester checks the model's invariants on every change below and
    // fails this test on any breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("이  름"));
    // Column 0 takes ticks; the name column refuses an edit, and the phone column is not editable.
    QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!model.setData(model.index(1, 1), QStringLiteral("바꿈"), Qt::EditRole));
    QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsEditable));
    // changeTable reloads the rows and leaves none ticked.
    model.changeTable();
    QVERIFY(std::none_of(model.rows().begin(), model.rows().end(), [](const auto &row) { return row.ticked; }));
}

void TestAddressBookCard::customerTableColumnWidths()
{
    All_DataBase db;
    AddressBookCard card(db);
    auto *table = find<QTableView>(card, "grp_JTable1");
    // The tick column is wider where its title and box need it.
    QVERIFY(table->columnWidth(0) >= 10);
    QCOMPARE(table->columnWidth(1), 54);
    QCOMPARE(table->columnWidth(2), 90);
    QVERIFY(!table->horizontalHeader()->stretchLastSection());
}

void TestAddressBookCard::mouseTickReachesTheActions_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("requests");
    // A value of -1 clicks the centre of the tick cell; 1 clicks one pixel in from its left edge.
    QTest::addColumn<int>("x"); // where in the tick cell: its left edge, its centre

    const QStringList putIntoB{QStringLiteral("cmd=in_cust_grp_lst&user_id=kim&tel_grp=017&tel_no=3333333&grp_name=B&"
                                              "cust_name=z&regi_date=") +
                               kTime};
    const QStringList deleteZ{QStringLiteral("cmd=del_cust_mst&user_id=kim&tel_grp=017&tel_no=3333333")};
    // Both buttons must see z's tick wherever in the cell it was clicked.
    QTest::newRow("put into the selected group, centre") << "grp_jbtn_add" << putIntoB << -1;
    QTest::newRow("put into the selected group, left edge") << "grp_jbtn_add" << putIntoB << 1;
    QTest::newRow("delete, centre") << "grp_jbtn_pe_del" << deleteZ << -1;
    QTest::newRow("delete, left edge") << "grp_jbtn_pe_del" << deleteZ << 1;
}

// The subscriber ticks with the mouse, on the narrow tick column as the card builds it;
// the actions then see the tick instead of asking for a selection.
void TestAddressBookCard::mouseTickReachesTheActions()
{
    QFETCH(QString, button);
    QFETCH(QStringList, requests);
    QFETCH(int, x);
    fill();
    All_DataBase db;
    AddressBookCard card(db);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    auto *table = find<QTableView>(card, "grp_JTable1");
    // Guards the row choice: row 2 must be z before its tick cell is clicked.
    QCOMPARE(table->model()->index(2, 2).data().toString(), QStringLiteral("017-3333333"));
    const QRect tickCell = table->visualRect(table->model()->index(2, 0));
    // For x = 1 the click lands at the cell's left edge plus one pixel, at the cell's vertical
    // centre.
    const QPoint spot = x < 0 ? tickCell.center() : QPoint(tickCell.left() + x, tickCell.center().y());

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, spot);

    // The mouse click alone must tick the row in the model that the actions read.
    QVERIFY(card.tableModel()->rows().at(2).ticked);
    select(card, QStringLiteral("B"));
    find<QPushButton>(card, qPrintable(button))->click();
    // No box means the action found the tick instead of asking for a selection.
    QCOMPARE(m_boxes.texts(), QStringList{});
    QCOMPARE(m_server.requestTexts(), requests);
}

// An address-book change waits a second for the server: the card keeps painting
// and a second press of the button meanwhile sends nothing.
void TestAddressBookCard::cardLivesWhileServerIsSlow()
{
    // The server waits this long before replying with empty text; the second click and the paint
    // window are both timed from it.
    constexpr int kReplyAfterMs = 1000;
    m_server.setDefaultAction(FakeAccountServer::Action::replyAfter(QString(), kReplyAfterMs));
    All_DataBase db;
    AddressBookCard card(db);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    find<QLineEdit>(card, "grp_JTxtFld_Grp_Name")->setText(QStringLiteral("친구"));
    find<QLineEdit>(card, "grp_JTxtFld_Grp_Desc")->setText(QStringLiteral("동창"));
    auto *add = find<QPushButton>(card, "grp_jbtn_group_add");
    // Fires halfway through the wait; it can only run if the card keeps the event loop going while
    // its request is pending.
    QTimer::singleShot(kReplyAfterMs / 2, this, [add] { QTest::mouseClick(add, Qt::LeftButton); });

    PaintGaps gaps(&card);
    gaps.start();
    // click() returns only after the reply, so the timer above and the paints are both measured
    // during this call.
    add->click();
    gaps.stop();

    // Over the one-second wait, no gap between paints may reach 200 ms.
    const qint64 longestGapMs = gaps.longestGapMs(0, kReplyAfterMs);
    QVERIFY2(longestGapMs < 200, qPrintable(QString::number(longestGapMs)));
    // The second press must not send another group insert.
    QCOMPARE(m_server.requestTexts().filter(QStringLiteral("cmd=in_grp_mst")).size(), 1);
    QCOMPARE(m_boxes.texts(), QStringList{});
    QCOMPARE(addressBook(m_env), QStringList{QStringLiteral("친구|동창")});
}

// QTEST_MAIN supplies main(); the moc include is needed because this Q_OBJECT class is declared in
// the .cpp file.
QTEST_MAIN(TestAddressBookCard)
#include "tst_addressbook_card.moc"
