/*
 * Runs the recipient picker, Receiver_Select_Form, against a real Corvella main window and a
 * temporary database, with message boxes recorded. init builds groups and memberships for user
 * "kim": one customer in two groups, two customers of one name with different phones, a group
 * named like a customer, an empty group, and one row belonging to another user. The tests select
 * tree nodes, press add, delete, confirm or cancel, then read the table model as
 * "group|name|phone" rows and the main window's receiver, group and name fields. A
 * QAbstractItemModelTester watches the table model in every test.
 */
#include "corvella.h"
#include "fakeaccountserver.h"
#include "fakegateway.h"
#include "messagecard.h"
#include "receiver_select_form.h"
#include "recorders.h"
#include "sidewindows.h"
#include "stringtreemodel.h"
#include "tablemodel.h"
#include "testenvironment.h"
#include "user.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

// The recipient picker on a real main window and a temp database.
class TestRecipientPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void add_data();
    void add();
    void addWithNothingSelected();
    void remove_data();
    void remove();
    void confirmWritesAlignedLists();
    void confirmedNamesReachTheirNumbers();
    void confirmWithEmptyTable();
    void closeWritesNothing_data();
    void closeWritesNothing();
    void addressBookButtonOpensThePicker();

private:
    // Selects a node: "전체", a group, or "group/member" where member is a name or a phone.
    void select(const QString &path) const;
    QStringList table() const;

    TestEnvironment m_env;
    RecordingBoxes m_boxes;
    std::unique_ptr<Corvella> m_window;
    std::unique_ptr<Receiver_Select_Form> m_picker;
};

namespace {

const QString kUser = QStringLiteral("kim");

// The phone is written "011-1111111": left(3) gives tel_grp "011" and mid(4) skips the dash to
// give tel_no "1111111".
void addMembership(const TestEnvironment &env, const QString &group, const QString &name, const QString &phone)
{
    QVERIFY(env.exec(QStringLiteral("INSERT INTO cust_grp_lst (user_id, tel_grp, tel_no, grp_name, cust_name) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {kUser, phone.left(3), phone.mid(4), group, name}));
}

} // namespace

void TestRecipientPicker::initTestCase()
{
    User::userid = kUser;
    User::user_telphone = QStringLiteral("0119998888");
    User::user_price = QStringLiteral("20");
}

void TestRecipientPicker::init()
{
    QVERIFY(m_env.resetDatabase());
    for (const char *group : {"가족", "회사", "빈그룹", "민수"}) {
        QVERIFY(m_env.exec(QStringLiteral("INSERT INTO grp_mst (grp_name, user_id) VALUES (?, ?)"),
                           {QString::fromUtf8(group), kUser}));
    }
    addMembership(m_env, QStringLiteral("가족"), QStringLiteral("김 철수"), QStringLiteral("011-1111111"));
    addMembership(m_env, QStringLiteral("가족"), QStringLiteral("이영희"), QStringLiteral("016-2222222"));
    addMembership(m_env, QStringLiteral("가족"), QStringLiteral("민수"), QStringLiteral("018-4444444"));
    addMembership(m_env, QStringLiteral("회사"), QStringLiteral("김 철수"), QStringLiteral("011-1111111"));
    addMembership(m_env, QStringLiteral("회사"), QStringLiteral("박민"), QStringLiteral("017-3333333"));
    addMembership(m_env, QStringLiteral("회사"), QStringLiteral("동명"), QStringLiteral("011-6666666"));
    addMembership(m_env, QStringLiteral("회사"), QStringLiteral("동명"), QStringLiteral("011-7777777"));
    addMembership(m_env, QStringLiteral("민수"), QStringLiteral("최"), QStringLiteral("019-5555555"));
    // A membership of another user in the same group; no expected table ever contains it.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO cust_grp_lst (user_id, tel_grp, tel_no, grp_name, cust_name) "
                                      "VALUES ('other', '011', '1212121', '가족', '남')")));
    m_boxes.clear();

    m_window = std::make_unique<Corvella>();
    m_picker = std::make_unique<Receiver_Select_Form>();
    // Links the picker to the main window, whose fields confirm writes.
    m_picker->setParent_(m_window.get());
    // The tester is parented to the picker and goes with it in cleanup.
    new QAbstractItemModelTester(&m_picker->tableModel(), m_picker.get());
}

void TestRecipientPicker::cleanup()
{
    // The picker goes first, while the window it was given through setParent_ still exists.
    m_picker.reset();
    m_window.reset();
}

void TestRecipientPicker::select(const QString &path) const
{
    // The first path part names the root and is skipped; each later part must match a child's
    // display text or its PhoneRole, so "전체/회사/011-7777777" picks one of the two 동명 children by
    // phone.
    QTreeView *tree = m_picker->tree();
    const auto *model = qobject_cast<const StringTreeModel *>(tree->model());
    QModelIndex node = model->rootIndex();
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts.mid(1)) {
        QModelIndex found;
        for (int row = 0; row < model->rowCount(node) && !found.isValid(); ++row) {
            const QModelIndex child = model->index(row, 0, node);
            if (child.data().toString() == part || child.data(StringTreeModel::PhoneRole).toString() == part) {
                found = child;
            }
        }
        // An unknown part fails the test, naming the whole path.
        QVERIFY2(found.isValid(), qPrintable(path));
        node = found;
    }
    tree->setCurrentIndex(node);
}

QStringList TestRecipientPicker::table() const
{
    QStringList rows;
    for (const User &user : m_picker->tableModel().users()) {
        rows << user.getClubname() + QLatin1Char('|') + user.getUsername() + QLatin1Char('|') + user.getPhone();
    }
    return rows;
}

void TestRecipientPicker::add_data()
{
    QTest::addColumn<QStringList>("nodes");
    QTest::addColumn<QStringList>("rows");

    // Every membership of kUser, ordered by group and then name, with 김 철수 once under each of his
    // two groups.
    const QStringList everything{"가족|김 철수|011-1111111", "가족|민수|018-4444444",    "가족|이영희|016-2222222",
                                 "민수|최|019-5555555",      "회사|김 철수|011-1111111", "회사|동명|011-6666666",
                                 "회사|동명|011-7777777",    "회사|박민|017-3333333"};
    const QStringList family{"가족|김 철수|011-1111111", "가족|민수|018-4444444", "가족|이영희|016-2222222"};
    QTest::newRow("root: every membership, a customer of two groups twice") << QStringList{"전체"} << everything;
    // Adding the root replaces whatever the table held before.
    QTest::newRow("root drops what stood before") << QStringList{"전체/회사/박민", "전체"} << everything;
    QTest::newRow("the same group twice stands once") << QStringList{"전체/가족", "전체/가족"} << family;
    // 김 철수 added with 가족 leaves that group's rows when 회사 is added and reappears among 회사's rows.
    QTest::newRow("a customer of two groups moves to the later")
        << QStringList{"전체/가족", "전체/회사"}
        << QStringList{"가족|민수|018-4444444", "가족|이영희|016-2222222", "회사|김 철수|011-1111111",
                       "회사|동명|011-6666666", "회사|동명|011-7777777",   "회사|박민|017-3333333"};
    // A member added alone and then with its group stands once.
    QTest::newRow("a member moves into its group's rows") << QStringList{"전체/가족/이영희", "전체/가족"} << family;
    // The group 민수 brings its member 최 and also the customer named 민수 from 가족.
    QTest::newRow("a group named like a customer brings that customer")
        << QStringList{"전체/민수"} << QStringList{"가족|민수|018-4444444", "민수|최|019-5555555"};
    QTest::newRow("a member is the customer behind the node, not the namesake")
        << QStringList{"전체/회사/011-7777777"} << QStringList{"회사|동명|011-7777777"};
    // The empty group's "없음" child adds nothing and leaves the 가족 rows as they were.
    QTest::newRow("the none item adds nobody") << QStringList{"전체/가족", "전체/빈그룹/없음"} << family;
}

void TestRecipientPicker::add()
{
    QFETCH(QStringList, nodes);
    QFETCH(QStringList, rows);

    for (const QString &node : nodes) {
        select(node);
        QTest::mouseClick(m_picker->findChild<QPushButton *>(QStringLiteral("jbtn_add")), Qt::LeftButton);
    }

    QCOMPARE(table(), rows);
    // Newly added rows are never ticked.
    for (const CheckableTableModel::Row &row : m_picker->tableModel().rows()) {
        QVERIFY(!row.ticked);
    }
}

void TestRecipientPicker::addWithNothingSelected()
{
    select(QStringLiteral("전체/가족"));
    m_picker->jbtnAdd_actionPerformed();
    const QStringList before = table();
    m_picker->tree()->selectionModel()->clearSelection();

    // With no current selection add changes nothing.
    m_picker->jbtnAdd_actionPerformed();

    QCOMPARE(table(), before);
}

void TestRecipientPicker::remove_data()
{
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("nothing ticked") << QList<int>{}
                                    << QStringList{"가족|김 철수|011-1111111", "가족|민수|018-4444444",
                                                   "가족|이영희|016-2222222"};
    QTest::newRow("first and last ticked") << QList<int>{0, 2} << QStringList{"가족|민수|018-4444444"};
    QTest::newRow("all ticked") << QList<int>{0, 1, 2} << QStringList{};
}

void TestRecipientPicker::remove()
{
    QFETCH(QList<int>, ticked);
    QFETCH(QStringList, rows);
    select(QStringLiteral("전체/가족"));
    m_picker->jbtnAdd_actionPerformed();
    TableModel &model = m_picker->tableModel();
    for (const int row : ticked) {
        // Ticks go through the model's CheckStateRole, as a checkbox click would.
        QVERIFY(model.setData(model.index(row, 0), Qt::Checked, Qt::CheckStateRole));
    }

    QTest::mouseClick(m_picker->findChild<QPushButton *>(QStringLiteral("jbtn_del")), Qt::LeftButton);

    QCOMPARE(table(), rows);
}

void TestRecipientPicker::confirmWritesAlignedLists()
{
    m_window->msg_jtxt_reciever()->setText(QStringLiteral("0160000000"));
    select(QStringLiteral("전체"));
    m_picker->jbtnAdd_actionPerformed();
    // Ticks serve only the delete: confirm takes every row.
    TableModel &model = m_picker->tableModel();
    // Row 1 is ticked, yet confirm below still writes all eight rows.
    QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));

    QTest::mouseClick(m_picker->findChild<QPushButton *>(QStringLiteral("jbtn_confirm")), Qt::LeftButton);

    QCOMPARE(m_picker->result(), int(QDialog::Accepted));
    QVERIFY(m_boxes.boxes.isEmpty());
    // The earlier receiver text is replaced; each number is tel_grp and tel_no followed by ",",
    // and group and name fields follow the same row order with a trailing blank each.
    QCOMPARE(m_window->msg_jtxt_reciever()->text(),
             QStringLiteral("0111111111,0184444444,0162222222,0195555555,0111111111,0116666666,0117777777,"
                            "0173333333,"));
    QCOMPARE(m_window->msg_jtxt_club()->text(), QStringLiteral("가족 가족 가족 민수 회사 회사 회사 회사 "));
    // "김 철수" holds a blank, so splitting this field on blanks alone would misalign names and
    // numbers; the next test checks that it does not.
    QCOMPARE(m_window->msg_jtxt_username()->text(), QStringLiteral("김 철수 민수 이영희 최 김 철수 동명 동명 박민 "));
}

void TestRecipientPicker::confirmedNamesReachTheirNumbers()
{
    FakeGateway gateway;
    FakeAccountServer account;
    QVERIFY(gateway.port() != 0 && account.port() != 0);
    // Both fake servers listen on local ports, and the settings point the send path at them.
    m_env.setSetting(QStringLiteral("gateway/host"), QStringLiteral("127.0.0.1"));
    m_env.setSetting(QStringLiteral("gateway/port"), gateway.port());
    m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("127.0.0.1"));
    m_env.setSetting(QStringLiteral("account/port"), account.port());
    select(QStringLiteral("전체/가족"));
    m_picker->jbtnAdd_actionPerformed();
    m_picker->jbtnConfirm_actionPerformed();
    m_window->msg_jtxt_sender()->setText(QStringLiteral("0212345678"));
    // The "[n]" is filled per recipient, which shows which name each number was paired with.
    m_window->msg_jtxta_message()->setPlainText(QStringLiteral("hi [n]"));
    m_window->setBalance(QStringLiteral("1000"));

    m_window->send_msg();

    // A name holding a blank stays one entry: every number keeps its own group and name.
    QCOMPARE(m_env.rows(QStringLiteral("SELECT tel_grp || tel_no, grp_name, cust_name, msg FROM msg_mst "
                                       "ORDER BY send_no")),
             QStringList({"0111111111|가족|김 철수|hi 김 철수", "0184444444|가족|민수|hi 민수",
                          "0162222222|가족|이영희|hi 이영희"}));
}

void TestRecipientPicker::confirmWithEmptyTable()
{
    m_window->msg_jtxt_reciever()->setText(QStringLiteral("0160000000"));
    m_picker->show();

    m_picker->jbtnConfirm_actionPerformed();

    // An empty table gives exactly one information box and leaves the receiver field and the
    // picker as they were.
    QCOMPARE(m_boxes.boxes.size(), 1);
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    QCOMPARE(m_boxes.boxes.first().text, QStringLiteral("선택한 수신자가 없습니다."));
    QCOMPARE(m_boxes.boxes.first().icon, MessageBoxes::Icon::Information);
    QCOMPARE(m_window->msg_jtxt_reciever()->text(), QStringLiteral("0160000000"));
    QVERIFY(m_picker->isVisible());
}

void TestRecipientPicker::closeWritesNothing_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<QString>("focus");

    QTest::newRow("cancel moves no focus") << false << QStringLiteral("msg_jtxta_message");
    QTest::newRow("close box puts the focus into the sender field") << true << QStringLiteral("msg_jtxt_sender");
}

void TestRecipientPicker::closeWritesNothing()
{
    QFETCH(bool, closeBox);
    QFETCH(QString, focus);
    // Preloads the message card, which shows up as "0160000000," with "g " and "n " in the fields.
    m_window->messageCard()->setPicked({QStringLiteral("0160000000")}, {QStringLiteral("g")}, {QStringLiteral("n")});
    m_window->msg_jtxta_message()->setFocus();
    m_picker->show();
    select(QStringLiteral("전체"));
    m_picker->jbtnAdd_actionPerformed();

    if (closeBox) {
        // Calls the close-box handler directly instead of closing through the window manager.
        m_picker->Receiver_Select_Form_WindowClosing();
    } else {
        m_picker->jbtnCancel_actionPerformed();
    }

    QVERIFY(!m_picker->isVisible());
    QCOMPARE(m_picker->result(), int(QDialog::Rejected));
    // Neither way out writes the rows added above; the preloaded values stay.
    QCOMPARE(m_window->msg_jtxt_reciever()->text(), QStringLiteral("0160000000,"));
    QCOMPARE(m_window->msg_jtxt_club()->text(), QStringLiteral("g "));
    QCOMPARE(m_window->msg_jtxt_username()->text(), QStringLiteral("n "));
    // Only the close box moves focus, to the sender field; cancel leaves it where it was.
    QCOMPARE(m_window->focusWidget()->objectName(), focus);
}

void TestRecipientPicker::addressBookButtonOpensThePicker()
{
    SideWindows sideWindows;
    // The button opens the picker through the SideWindowOpener instance, so a test one is
    // installed and removed afterwards.
    SideWindowOpener::setInstance(&sideWindows);
    m_window->show();
    QString title;
    QPoint position;
    // The click blocks while the picker runs modally; this zero-delay timer fires inside its event
    // loop, records title and position, adds the root and confirms, which ends the modal run.
    QTimer::singleShot(0, this, [&] {
        auto *picker = qobject_cast<Receiver_Select_Form *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        title = picker->windowTitle();
        position = picker->pos();
        picker->tree()->setCurrentIndex(picker->tree()->model()->index(0, 0));
        picker->jbtnAdd_actionPerformed();
        picker->jbtnConfirm_actionPerformed();
    });

    QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("msg_jbtn_address_book")), Qt::LeftButton);
    SideWindowOpener::setInstance(nullptr);

    QCOMPARE(title, QStringLiteral("수신자 선택"));
    QCOMPARE(position, QPoint(705, 250));
    QVERIFY(m_window->msg_jtxt_reciever()->text().startsWith(QStringLiteral("0111111111,0184444444,")));
    // Confirm leaves no modal window open.
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestRecipientPicker)
#include "tst_recipient_picker.moc"
