/*
 * Drives the anniversary register form, Memorial_Form, against a store that is seeded again before
 * each test and a fake account server on the local host, with message boxes recorded instead of
 * shown. Helpers pick a tree node by a text path, tick table rows and read memo_mst back. Each
 * test then clicks the form's buttons and compares three things: the store rows, the server's
 * request texts and the box texts. initTestCase points the settings at the server's port once, and
 * init rebuilds the seed data that every test relies on.
 */
#include "addressbookcard.h"
#include "all_database.h"
#include "corvella.h"
#include "fakeaccountserver.h"
#include "memorial_form.h"
#include "recorders.h"
#include "sidewindowopener.h"
#include "stringtreemodel.h"
#include "tablemodel_memo.h"
#include "testenvironment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

// The anniversary register: every change acts on the member node's own customer,
// goes to the account server first and reaches the store only when a reply came back.
namespace {

// Expected request texts and stored rows embed these two values, so changing either changes every
// expected string built from them.
const QString kUser = QStringLiteral("kim");
const QString kTime = QStringLiteral("2026-12-16 09:00:00");
// Box text expected when the server closes the connection without replying.
const QString kOffline = QStringLiteral("서버 시스템을 점검중입니다.잠시 후 접속하세요");
// Box text expected when add or delete runs with the root or a group as the current node; delete
// shows it once per ticked row.
const QString kPickName = QStringLiteral("Corvella에서 이름을 선택하세요");
// The two customers named "x" in group A.
const QString kFirstX = QStringLiteral("011-1111111");
const QString kSecondX = QStringLiteral("016-2222222");

// Registers itself as the SideWindowOpener instance for its lifetime and records the name of each
// window asked for instead of opening it; the destructor clears the instance again.
class RecordingOpener final : public SideWindowOpener
{
public:
    RecordingOpener() { SideWindowOpener::setInstance(this); }
    ~RecordingOpener() override { SideWindowOpener::setInstance(nullptr); }

    void openRecipientPicker(Corvella &) override { opened << QStringLiteral("recipients"); }
    void openEmoticonPicker(Corvella &) override { opened << QStringLiteral("emoticons"); }
    void openMemorialRegister() override { opened << QStringLiteral("register"); }
    void openTopUp(Corvella &) override { opened << QStringLiteral("top-up"); }

    // One entry per call, in call order.
    QStringList opened;
};

// Joins each table row's cells with '|', so a row reads as kind name then date, e.g.
// "생일|1990-05-31".
QStringList tableRows(const TableModel_MEMO &model)
{
    QStringList rows;
    for (const TableModel_MEMO::Row &row : model.rows()) {
        rows << row.cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestAnniversaryRegister : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void builtFromTheStore();
    void addRegistersForTheNodesOwnCustomer();
    void addChecks_data();
    void addChecks();
    void addWithoutKindsAsksForThemFirst();
    void deleteRemovesEveryDateOfTheKindForTheNodesCustomer();
    void deleteWithAGroupSelectedWarnsPerTickedRow();
    void transportFailureChangesNothing_data();
    void transportFailureChangesNothing();
    void yearFieldTakesDigitsOnly_data();
    void yearFieldTakesDigitsOnly();
    void yearFieldRefusesInputMethodText();
    void opensFromTheAddressBookButton();

private:
    QStringList anniversaries() const
    {
        // The ORDER BY makes the comparison independent of insertion order; columns come back
        // joined with '|', as the expected strings show.
        return m_env.rows(QStringLiteral("SELECT tel_grp, tel_no, memo_date, code_grp, code_valu, user_id, regi_date, "
                                         "confirm FROM memo_mst ORDER BY tel_grp, memo_date, code_valu"));
    }
    // Inserts straight into the store, so no request reaches the server; confirm is left to the
    // table default, which the expected rows show as "f".
    void addAnniversary(const QString &phone, const QString &date, const QString &kind);
    template <typename T> T *find(Memorial_Form &form, const char *name)
    {
        // qFatal ends the whole run when a control is missing, because every later step would
        // dereference the null pointer.
        T *widget = form.findChild<T *>(QString::fromLatin1(name));
        if (!widget) {
            qFatal("no control %s", name);
        }
        return widget;
    }
    // "" the root, "A" a group, "A/x@016-2222222" a member by phone, "B/없음" a placeholder.
    void select(Memorial_Form &form, const QString &path);
    // Selecting alone only moves the current node; the click handler is what reloads the table for
    // that member.
    void clickMember(Memorial_Form &form, const QString &phone);
    // Ticks column 0 of the given table row, which delete reads.
    void tick(Memorial_Form &form, int row);

    // m_env holds the store and settings, m_server answers requests and records them, and m_boxes
    // records every box text, caption and icon.
    TestEnvironment m_env;
    FakeAccountServer m_server;
    RecordingBoxes m_boxes;
};

void TestAnniversaryRegister::initTestCase()
{
    // A non-zero port means the server is listening; it lives for the whole run, so the settings
    // are written once and init only resets its recorded state.
    QVERIFY(m_server.port() != 0);
    m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("127.0.0.1"));
    m_env.setSetting(QStringLiteral("account/port"), m_server.port());
}

// Group A holds two customers both named "x"; group B is empty. Kinds 생일 (1) and 결혼 (2).
void TestAnniversaryRegister::init()
{
    // Store, server and boxes are reset first; then the user id and login time that the form
    // copies into requests are set, and only then are the rows seeded.
    QVERIFY(m_env.resetDatabase());
    m_server.reset();
    m_boxes.clear();
    User::userid = kUser;
    User::login_time = kTime;
    // grp_mst takes four positional values; group B gets no member, so the tree shows a
    // placeholder under it.
    for (const QString &group : {QStringLiteral("A"), QStringLiteral("B")}) {
        QVERIFY(m_env.exec(QStringLiteral("INSERT INTO grp_mst VALUES (?, ?, ?, ?)"), {group, kUser, group, kTime}));
    }
    // Each customer needs both a cust_mst row and a cust_grp_lst row in group A; both are named
    // "x", so only the phone tells them apart.
    for (const QString &phone : {kFirstX, kSecondX}) {
        QVERIFY(m_env.exec(QStringLiteral("INSERT INTO cust_mst (user_id, tel_grp, tel_no, cust_name, regi_date) "
                                          "VALUES (?, ?, ?, 'x', ?)"),
                           {kUser, phone.left(3), phone.mid(4), kTime}));
        QVERIFY(m_env.exec(QStringLiteral("INSERT INTO cust_grp_lst VALUES (?, ?, ?, 'A', 'x', ?)"),
                           {kUser, phone.left(3), phone.mid(4), kTime}));
    }
    // Anniversary kinds are code_mst rows of code group 100; code 1 and code 2 are the two kinds
    // that the combo box lists.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO code_mst VALUES ('100', '1', ?, '생일', ?)"), {kUser, kTime}));
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO code_mst VALUES ('100', '2', ?, '결혼', ?)"), {kUser, kTime}));
}

void TestAnniversaryRegister::addAnniversary(const QString &phone, const QString &date, const QString &kind)
{
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO memo_mst (user_id, tel_grp, tel_no, memo_date, code_grp, code_valu, "
                                      "regi_date) VALUES (?, ?, ?, ?, '100', ?, ?)"),
                       {kUser, phone.left(3), phone.mid(4), date, kind, kTime}));
}

void TestAnniversaryRegister::select(Memorial_Form &form, const QString &path)
{
    const StringTreeModel *model = form.treeModel();
    // Starts at the root, so an empty path selects the root.
    QModelIndex index = model->rootIndex();
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // section splits "x@016-2222222" into "x" and "016-2222222"; without '@' the phone is
        // empty and any child with that text matches.
        const QString text = part.section(QLatin1Char('@'), 0, 0);
        const QString phone = part.section(QLatin1Char('@'), 1);
        QModelIndex found;
        // The loop does not break, so when several children match, the last one wins.
        for (int row = 0; row < model->rowCount(index); ++row) {
            const QModelIndex child = model->index(row, 0, index);
            if (child.data().toString() == text &&
                (phone.isEmpty() || child.data(StringTreeModel::PhoneRole).toString() == phone)) {
                found = child;
            }
        }
        QVERIFY2(found.isValid(), qPrintable(path));
        index = found;
    }
    // The form reads the current index of JTree1 when add or delete runs.
    find<QTreeView>(form, "JTree1")->setCurrentIndex(index);
}

void TestAnniversaryRegister::clickMember(Memorial_Form &form, const QString &phone)
{
    // The member is always looked up in group A, by name "x" and the given phone.
    select(form, QStringLiteral("A/x@") + phone);
    form.JTree1_mouseClicked();
}

void TestAnniversaryRegister::tick(Memorial_Form &form, int row)
{
    TableModel_MEMO *model = form.tableModel();
    // setData returns false if the row cannot be ticked, which fails the check.
    QVERIFY(model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole));
}

// The form must come up from the seeded store. The root has two groups, A has two members and B
// shows a placeholder. Both kinds are listed, month has 12 entries and day reaches 31 at index 30.
// The table stays empty until a member is clicked.
void TestAnniversaryRegister::builtFromTheStore()
{
    Memorial_Form form;
    QCOMPARE(form.windowTitle(), QStringLiteral("기념일 등록"));
    QVERIFY(form.isModal());
    const StringTreeModel *model = form.treeModel();
    const QModelIndex root = model->rootIndex();
    QCOMPARE(root.data().toString(), QStringLiteral("전체"));
    QCOMPARE(model->rowCount(root), 2);
    const QModelIndex groupA = model->index(0, 0, root);
    QCOMPARE(model->rowCount(groupA), 2);
    QCOMPARE(model->index(0, 0, model->index(1, 0, root)).data().toString(), QStringLiteral("없음"));
    auto *kinds = find<QComboBox>(form, "JCmb_Memo");
    QVERIFY(kinds->isEnabled());
    // Kind 2's name comes before kind 1's, so the combo is not in code order.
    QCOMPARE((QStringList{kinds->itemText(0), kinds->itemText(1)}),
             (QStringList{QStringLiteral("결혼"), QStringLiteral("생일")}));
    QCOMPARE(find<QComboBox>(form, "JCmb_Memo_MM")->count(), 12);
    QCOMPARE(find<QComboBox>(form, "JCmb_Memo_DD")->itemText(30), QStringLiteral("31"));
    QCOMPARE(form.tableModel()->rowCount(), 0);
    QCOMPARE(form.tableModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("기념일명"));
    form.show();
    QCOMPARE(form.pos(), QPoint(706, 250));
    // Cancel only hides the form; the object stays alive until the end of the scope.
    find<QPushButton>(form, "jbtn_cancel")->click();
    QVERIFY(!form.isVisible());
}

// A date stored for the first x must not show when the second x is clicked. The new date must go
// to the second x's phone even though both share the name. After the add, the fields reset to
// index 0 and the table shows the new row.
void TestAnniversaryRegister::addRegistersForTheNodesOwnCustomer()
{
    addAnniversary(kFirstX, QStringLiteral("1980-03-01"), QStringLiteral("1"));
    Memorial_Form form;
    clickMember(form, kSecondX);
    QCOMPARE(tableRows(*form.tableModel()), QStringList{});

    // Year 1990, month "05" and day "31" become memo_date 1990-05-31, and the kind's name becomes
    // code_valu 1.
    find<QLineEdit>(form, "JTextField1")->setText(QStringLiteral("1990"));
    find<QComboBox>(form, "JCmb_Memo_MM")->setCurrentText(QStringLiteral("05"));
    find<QComboBox>(form, "JCmb_Memo_DD")->setCurrentText(QStringLiteral("31"));
    find<QComboBox>(form, "JCmb_Memo")->setCurrentText(QStringLiteral("생일"));
    find<QPushButton>(form, "jbtn_add")->click();

    // A successful add shows no box.
    QCOMPARE(m_boxes.texts(), QStringList{});
    QCOMPARE(m_server.requestTexts(),
             QStringList{QStringLiteral("cmd=in_memo_mst&user_id=kim&tel_grp=016&tel_no=2222222&memo_date=1990-05-31&"
                                        "code_grp=100&code_valu=1&regi_date=") +
                         kTime});
    QCOMPARE(anniversaries(), (QStringList{QStringLiteral("011|1111111|1980-03-01|100|1|kim|") + kTime + "|f",
                                           QStringLiteral("016|2222222|1990-05-31|100|1|kim|") + kTime + "|f"}));
    QCOMPARE(tableRows(*form.tableModel()), QStringList{QStringLiteral("생일|1990-05-31")});
    QVERIFY(find<QLineEdit>(form, "JTextField1")->text().isEmpty());
    for (const char *combo : {"JCmb_Memo_MM", "JCmb_Memo_DD", "JCmb_Memo"}) {
        QCOMPARE(find<QComboBox>(form, combo)->currentIndex(), 0);
    }
    // Clicking the first x reloads the table with only its own date.
    clickMember(form, kFirstX);
    QCOMPARE(tableRows(*form.tableModel()), QStringList{QStringLiteral("생일|1980-03-01")});
}

// Years 1900 to 2200 are accepted and 1899 and 2201 refused. "02000" is stored exactly as typed,
// so the range check uses the number while the text goes out unchanged. Month and day stay at
// index 0, giving "-01-01". A node of "-" means no node is selected.
void TestAnniversaryRegister::addChecks_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QString>("stored");  // the date stored, or empty: nothing sent or stored
    const QString member = QStringLiteral("A/x@") + kSecondX;
    QTest::newRow("year empty") << QString() << member << QStringLiteral("기념일 년도를 입력하세요") << QString();
    QTest::newRow("year 1899") << QStringLiteral("1899") << member
                               << QStringLiteral("기념일 년도가 너무 크거나 작습니다.다시 입력바랍니다.") << QString();
    QTest::newRow("year 2201") << QStringLiteral("2201") << member
                               << QStringLiteral("기념일 년도가 너무 크거나 작습니다.다시 입력바랍니다.") << QString();
    QTest::newRow("year 1900") << QStringLiteral("1900") << member << QString() << QStringLiteral("1900-01-01");
    QTest::newRow("year 2200") << QStringLiteral("2200") << member << QString() << QStringLiteral("2200-01-01");
    QTest::newRow("leading zero kept") << QStringLiteral("02000") << member << QString()
                                       << QStringLiteral("02000-01-01");
    QTest::newRow("root selected") << QStringLiteral("2000") << QString() << kPickName << QString();
    QTest::newRow("group selected") << QStringLiteral("2000") << QStringLiteral("A") << kPickName << QString();
    QTest::newRow("empty group's placeholder") << QStringLiteral("2000") << QStringLiteral("B/없음")
                                               << QStringLiteral("현재 그룹에 등록된 구성원이 없습니다.") << QString();
    QTest::newRow("nothing selected") << QStringLiteral("2000") << QStringLiteral("-") << QString() << QString();
}

void TestAnniversaryRegister::addChecks()
{
    QFETCH(QString, year);
    QFETCH(QString, node);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    Memorial_Form form;
    // "-" skips select, so the tree has no current index when add runs.
    if (node != QLatin1String("-")) {
        select(form, node);
    }
    find<QLineEdit>(form, "JTextField1")->setText(year);
    find<QPushButton>(form, "jbtn_add")->click();
    // At most one box is expected per row.
    QCOMPARE(m_boxes.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    if (!message.isEmpty()) {
        // Every refusal in this table uses the same caption and the Information icon.
        QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("CORVELLA - WARNING"));
        QCOMPARE(m_boxes.boxes.first().icon, MessageBoxes::Icon::Information);
    }
    QCOMPARE(m_env.rows(QStringLiteral("SELECT memo_date FROM memo_mst")),
             stored.isEmpty() ? QStringList{} : QStringList{stored});
    // Exactly one request when a date was stored, none otherwise: refusals happen before anything
    // is sent.
    QCOMPARE(m_server.requestTexts().size(), stored.isEmpty() ? 0 : 1);
}

// With no kinds in code group 100, the combo holds a single disabled "NONE" entry. Add then shows
// a box and opens no connection. waitUntilIdle comes before connectionCount, so a late connection
// would still be counted.
void TestAnniversaryRegister::addWithoutKindsAsksForThemFirst()
{
    QVERIFY(m_env.exec(QStringLiteral("DELETE FROM code_mst WHERE code_grp = '100'")));
    Memorial_Form form;
    auto *kinds = find<QComboBox>(form, "JCmb_Memo");
    QCOMPARE(kinds->count(), 1);
    QCOMPARE(kinds->currentText(), QStringLiteral("NONE"));
    QVERIFY(!kinds->isEnabled());
    select(form, QStringLiteral("A/x@") + kSecondX);
    find<QLineEdit>(form, "JTextField1")->setText(QStringLiteral("2000"));
    find<QPushButton>(form, "jbtn_add")->click();
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("설정에서 기념일을 등록하십시요")});
    QVERIFY(m_server.waitUntilIdle());
    QCOMPARE(m_server.connectionCount(), 0);
}

// Delete sends only the phone and the kind, without a date. So ticking one of the second x's two
// kind-2 dates removes both of them. Its kind-1 date and the first x's kind-2 date remain.
void TestAnniversaryRegister::deleteRemovesEveryDateOfTheKindForTheNodesCustomer()
{
    addAnniversary(kSecondX, QStringLiteral("1990-05-05"), QStringLiteral("2"));
    addAnniversary(kSecondX, QStringLiteral("2010-10-10"), QStringLiteral("2"));
    addAnniversary(kSecondX, QStringLiteral("1960-01-01"), QStringLiteral("1"));
    addAnniversary(kFirstX, QStringLiteral("1985-07-07"), QStringLiteral("2"));
    Memorial_Form form;
    clickMember(form, kSecondX);
    QCOMPARE(form.tableModel()->rowCount(), 3);
    // The row is looked up by its text because the test does not fix the table's row order.
    const int row = int(tableRows(*form.tableModel()).indexOf(QStringLiteral("결혼|2010-10-10")));
    QVERIFY(row >= 0);
    tick(form, row);
    find<QPushButton>(form, "jbtn_del")->click();

    QCOMPARE(m_boxes.texts(), QStringList{});
    QCOMPARE(m_server.requestTexts(),
             QStringList{QStringLiteral("cmd=del_memo_mst&user_id=kim&tel_grp=016&tel_no=2222222&code_grp=100&"
                                        "code_valu=2")});
    QCOMPARE(m_env.rows(QStringLiteral("SELECT tel_grp, memo_date FROM memo_mst ORDER BY tel_grp")),
             (QStringList{QStringLiteral("011|1985-07-07"), QStringLiteral("016|1960-01-01")}));
    QCOMPARE(tableRows(*form.tableModel()), QStringList{QStringLiteral("생일|1960-01-01")});
}

// With a group current and two rows ticked, delete shows the pick-name box once per ticked row. It
// sends nothing and leaves both the store and the ticks as they were.
void TestAnniversaryRegister::deleteWithAGroupSelectedWarnsPerTickedRow()
{
    addAnniversary(kSecondX, QStringLiteral("1990-05-05"), QStringLiteral("2"));
    addAnniversary(kSecondX, QStringLiteral("1960-01-01"), QStringLiteral("1"));
    Memorial_Form form;
    clickMember(form, kSecondX);
    tick(form, 0);
    tick(form, 1);
    // Selected without a click: the table still shows the member.
    select(form, QStringLiteral("A"));
    const QStringList before = anniversaries();
    find<QPushButton>(form, "jbtn_del")->click();
    QCOMPARE(m_boxes.texts(), (QStringList{kPickName, kPickName}));
    QVERIFY(m_server.waitUntilIdle());
    QCOMPARE(m_server.connectionCount(), 0);
    QCOMPARE(anniversaries(), before);
    QCOMPARE(form.tableModel()->rowCount(), 2);
    QVERIFY(form.tableModel()->rows().at(0).ticked && form.tableModel()->rows().at(1).ticked);
}

void TestAnniversaryRegister::transportFailureChangesNothing_data()
{
    QTest::addColumn<bool>("add");
    QTest::newRow("add") << true;
    QTest::newRow("delete") << false;
}

// The server takes the request but closes without replying. The add case uses year 2001 with
// default month, day and kind, and the delete case uses the one stored row. Either way one request
// is counted, the offline box is shown, and store and table stay unchanged.
void TestAnniversaryRegister::transportFailureChangesNothing()
{
    QFETCH(bool, add);
    addAnniversary(kSecondX, QStringLiteral("1990-05-05"), QStringLiteral("2"));
    Memorial_Form form;
    clickMember(form, kSecondX);
    const QStringList before = anniversaries();
    m_server.setDefaultAction(FakeAccountServer::Action::closeWithoutReply());
    if (add) {
        find<QLineEdit>(form, "JTextField1")->setText(QStringLiteral("2001"));
        find<QPushButton>(form, "jbtn_add")->click();
    } else {
        tick(form, 0);
        find<QPushButton>(form, "jbtn_del")->click();
    }
    QCOMPARE(m_server.requestTexts().size(), 1);
    QCOMPARE(m_boxes.texts(), QStringList{kOffline});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    QCOMPARE(anniversaries(), before);
    QCOMPARE(tableRows(*form.tableModel()), QStringList{QStringLiteral("결혼|1990-05-05")});
}

// Only digits, backspace and the left arrow get through. Backspace turns "199" into "19" because
// setText leaves the cursor at the end, and a digit appends, giving "1995". Every other key leaves
// "199" and shows one box.
void TestAnniversaryRegister::yearFieldTakesDigitsOnly_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("refused");
    QTest::newRow("digit") << int(Qt::Key_5) << QStringLiteral("5") << QStringLiteral("1995") << false;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << QString() << QStringLiteral("19") << false;
    QTest::newRow("left arrow") << int(Qt::Key_Left) << QString() << QStringLiteral("199") << false;
    QTest::newRow("letter") << int(Qt::Key_A) << QStringLiteral("a") << QStringLiteral("199") << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << QStringLiteral("\r") << QStringLiteral("199") << true;
    QTest::newRow("Shift") << int(Qt::Key_Shift) << QString() << QStringLiteral("199") << true;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << QString() << QStringLiteral("199") << true;
    QTest::newRow("Home") << int(Qt::Key_Home) << QString() << QStringLiteral("199") << true;
    QTest::newRow("minus") << int(Qt::Key_Minus) << QStringLiteral("-") << QStringLiteral("199") << true;
}

void TestAnniversaryRegister::yearFieldTakesDigitsOnly()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, refused);
    Memorial_Form form;
    // The form is shown and the field focused so that the key event reaches the field's own
    // handling.
    form.show();
    auto *year = find<QLineEdit>(form, "JTextField1");
    year->setText(QStringLiteral("199"));
    year->setFocus();
    QTest::sendKeyEvent(QTest::Click, year, Qt::Key(key), text, Qt::NoModifier);
    QCOMPARE(year->text(), expected);
    QCOMPARE(m_boxes.texts(), refused ? QStringList{QStringLiteral("숫자를 입력해 주세요")} : QStringList{});
    if (refused) {
        QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    }
}

void TestAnniversaryRegister::yearFieldRefusesInputMethodText()
{
    Memorial_Form form;
    form.show();
    auto *year = find<QLineEdit>(form, "JTextField1");
    year->setText(QStringLiteral("20"));
    // A committed input-method string is refused like a typed letter: the text stays "20" and the
    // same box is shown.
    QInputMethodEvent hangul;
    hangul.setCommitString(QStringLiteral("년"));
    QCoreApplication::sendEvent(year, &hangul);
    QCOMPARE(year->text(), QStringLiteral("20"));
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("숫자를 입력해 주세요")});
}

void TestAnniversaryRegister::opensFromTheAddressBookButton()
{
    // The opener must be registered before the window is built; the click then asks it for the
    // register window and nothing else.
    RecordingOpener opener;
    Corvella window;
    window.addressBookCard()->findChild<QPushButton *>(QStringLiteral("grp_jbtn_memorial_reg"))->click();
    QCOMPARE(opener.opened, QStringList{QStringLiteral("register")});
}

// QTEST_MAIN creates the application object that the widgets need; the moc include is required
// because the test class is declared in this file.
QTEST_MAIN(TestAnniversaryRegister)
#include "tst_anniversary_register.moc"
