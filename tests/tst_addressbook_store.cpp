/*
 * Exercises All_DataBase and Cust_Grp against a freshly reset test database: groups, customers,
 * memberships, and the flat tree built from them. init resets the database through the shared
 * TestEnvironment and signs in kUser before each test. Most tests then build the same fixture with
 * fillAddressBook before querying. Assertions check both the values the store methods return and
 * the raw table contents read back through m_env. The last test breaks the data source to pin down
 * the fallback value each method answers without a connection.
 */
#include "all_database.h"
#include "cust_grp.h"
#include "recorders.h"
#include "testenvironment.h"

#include <QtTest>

namespace {

const QString kUser = QStringLiteral("kim");
const QString kTime = QStringLiteral("2026-12-16 09:30:05");

// Flattens each user into "club/name/phone" so a whole result list compares in one QCOMPARE. For
// memberships the club field holds the group name, e.g. "A/x/016-2222222"; for rows from
// getCust_mst it is empty.
QStringList phones(const QList<User> &users)
{
    QStringList result;
    for (const User &user : users) {
        result << user.getClubname() + QLatin1Char('/') + user.getUsername() + QLatin1Char('/') + user.getPhone();
    }
    return result;
}

} // namespace

class TestAddressBookStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void treeListsGroupsMembersAndPlaceholder();
    void treeKeepsEachMembersPhone();
    void treeOfUserWithoutGroupsIsEmpty();
    void treeAndDescriptionAreOwnersOnly();
    void secondInsertFailsOnUniqueKey_data();
    void secondInsertFailsOnUniqueKey();
    void membershipSelections_data();
    void membershipSelections();
    void custDeleteRemovesCustomerMembershipsAndAnniversaries();
    void groupCountAnswersForSignedInUserOnly();
    void customerListIsOrderedByName();
    void missingDataSourceAnswersFallbacks();

private:
    // Group A with x and y, empty group B, customer z in no group; another user's A with w.
    void fillAddressBook(All_DataBase &db);

    TestEnvironment m_env;
};

// Runs before every test function. The reset keeps rows from leaking between tests, and
// User::userid is a static the store reads, so it must be set again after
// groupCountAnswersForSignedInUserOnly changes it.
void TestAddressBookStore::init()
{
    QVERIFY(m_env.resetDatabase());
    User::userid = kUser;
}

// The third group reuses the name "A" under another owner, so the unique key must include the
// owner. The results of setCust_grp_lst are not checked here, and w gets a membership without any
// cust_mst row.
void TestAddressBookStore::fillAddressBook(All_DataBase &db)
{
    QCOMPARE(db.setGrp_mst(QStringLiteral("A"), QStringLiteral("친구"), kUser, kTime), 1);
    QCOMPARE(db.setGrp_mst(QStringLiteral("B"), QStringLiteral("빈 그룹"), kUser, kTime), 1);
    QCOMPARE(db.setGrp_mst(QStringLiteral("A"), QStringLiteral("남의 것"), QStringLiteral("lee"), kTime), 1);
    // y is inserted before x, so the name ordering seen later in the tree and in getCust_mst
    // cannot come from insertion order.
    QCOMPARE(db.setCust(QStringLiteral("011"), QStringLiteral("1111111"), QStringLiteral("y"), kUser, kTime), 1);
    QCOMPARE(db.setCust(QStringLiteral("016"), QStringLiteral("2222222"), QStringLiteral("x"), kUser, kTime), 1);
    QCOMPARE(db.setCust(QStringLiteral("017"), QStringLiteral("3333333"), QStringLiteral("z"), kUser, kTime), 1);
    db.setCust_grp_lst(QStringLiteral("011"), QStringLiteral("1111111"), QStringLiteral("y"), QStringLiteral("A"),
                       kUser, kTime);
    db.setCust_grp_lst(QStringLiteral("016"), QStringLiteral("2222222"), QStringLiteral("x"), QStringLiteral("A"),
                       kUser, kTime);
    db.setCust_grp_lst(QStringLiteral("019"), QStringLiteral("9999999"), QStringLiteral("w"), QStringLiteral("A"),
                       QStringLiteral("lee"), kTime);
}

void TestAddressBookStore::treeListsGroupsMembersAndPlaceholder()
{
    All_DataBase db;
    fillAddressBook(db);
    // Tree rows come back as flat strings: group names unindented and members indented by one
    // space, sorted by name. A group with no members gets the " 없음" placeholder, and customer z,
    // who is in no group, does not appear.
    const std::optional<QStringList> items = db.getCust_grp_lst_(kUser);
    QVERIFY(items);
    QCOMPARE(*items, (QStringList{QStringLiteral("A"), QStringLiteral(" x"), QStringLiteral(" y"), QStringLiteral("B"),
                                  QStringLiteral(" 없음")}));
}

void TestAddressBookStore::treeKeepsEachMembersPhone()
{
    All_DataBase db;
    fillAddressBook(db);
    // A second x under another number must stay a node of its own with its own phone.
    db.setCust_grp_lst(QStringLiteral("018"), QStringLiteral("4444444"), QStringLiteral("x"), QStringLiteral("A"),
                       kUser, kTime);
    const std::optional<QList<All_DataBase::TreeItem>> tree = db.getCust_grp_tree(kUser);
    QVERIFY(tree);
    // There are six rows: A, two x, y, B and B's placeholder. The two x rows come in no fixed
    // order, hence the sort before comparing. Phones read prefix-hyphen-number, and group and
    // placeholder rows carry a null phone.
    QCOMPARE(tree->size(), 6);
    QCOMPARE(tree->at(0), (All_DataBase::TreeItem{QStringLiteral("A"), QString()}));
    QStringList xPhones{tree->at(1).phone, tree->at(2).phone};
    xPhones.sort();
    QCOMPARE(xPhones, (QStringList{QStringLiteral("016-2222222"), QStringLiteral("018-4444444")}));
    QCOMPARE(tree->at(3), (All_DataBase::TreeItem{QStringLiteral(" y"), QStringLiteral("011-1111111")}));
    QCOMPARE(tree->at(5), (All_DataBase::TreeItem{QStringLiteral(" 없음"), QString()}));
}

void TestAddressBookStore::treeOfUserWithoutGroupsIsEmpty()
{
    All_DataBase db;
    // Without any fixture an empty store still answers an engaged optional, so callers can tell
    // "nothing there" from "query failed".
    const std::optional<QStringList> items = db.getCust_grp_lst_(kUser);
    QVERIFY(items);
    QVERIFY(items->isEmpty());
}

void TestAddressBookStore::treeAndDescriptionAreOwnersOnly()
{
    All_DataBase db;
    fillAddressBook(db);
    // Only the owner's rows count: the other user sees A with w, and each owner's A keeps its own
    // description. An unknown group answers a null string.
    QCOMPARE(*db.getCust_grp_lst_(QStringLiteral("lee")), (QStringList{QStringLiteral("A"), QStringLiteral(" w")}));
    QCOMPARE(db.getGrpMst_Desc(QStringLiteral("A"), kUser), QStringLiteral("친구"));
    QCOMPARE(db.getGrpMst_Desc(QStringLiteral("A"), QStringLiteral("lee")), QStringLiteral("남의 것"));
    QVERIFY(db.getGrpMst_Desc(QStringLiteral("C"), kUser).isNull());
}

void TestAddressBookStore::secondInsertFailsOnUniqueKey_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("group") << QStringLiteral("grp_mst");
    QTest::newRow("customer") << QStringLiteral("cust_mst");
    // Each row names a table. A suffix after the space selects a different insert method for the
    // same table, and section() strips it back to the bare table name for the row count.
    QTest::newRow("customer with e-mail") << QStringLiteral("cust_mst mail");
    QTest::newRow("membership") << QStringLiteral("cust_grp_lst");
}

void TestAddressBookStore::secondInsertFailsOnUniqueKey()
{
    QFETCH(QString, table);
    All_DataBase db;
    const auto insert = [&](const QString &name) {
        if (table == QLatin1String("grp_mst")) {
            return db.setGrp_mst(QStringLiteral("A"), name, kUser, kTime);
        }
        if (table == QLatin1String("cust_mst")) {
            return db.setCust(QStringLiteral("011"), QStringLiteral("1234567"), name, kUser, kTime);
        }
        if (table == QLatin1String("cust_mst mail")) {
            return db.setCust_mail(QStringLiteral("011"), QStringLiteral("1234567"), name, QStringLiteral("a@b.c"),
                                   kUser, kTime);
        }
        return db.insCust_grp_lst(QStringLiteral("011"), QStringLiteral("1234567"), name, QStringLiteral("A"), kUser,
                                  kTime);
    };
    // The second call reuses every key column and changes only the name or description, so it
    // collides on the unique key.
    QCOMPARE(insert(QStringLiteral("첫째")), 1);
    int second = -1;
    QByteArray errors;
    {
        // An existing row is what the callers expect to meet: no driver error on the terminal.
        CapturedOutput err(2);
        second = insert(QStringLiteral("둘째"));
        errors = err.text();
    }
    // A duplicate answers zero, not a negative code. The count of one proves the first row
    // survived.
    QCOMPARE(second, 0);
    QCOMPARE(errors, QByteArray());
    const QString tableName = table.section(QLatin1Char(' '), 0, 0);
    QCOMPARE(m_env.rows(QStringLiteral("SELECT COUNT(*) FROM ") + tableName), QStringList{QStringLiteral("1")});
}

void TestAddressBookStore::membershipSelections_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");
    const QString x = QStringLiteral("A/x/016-2222222");
    const QString y = QStringLiteral("A/y/011-1111111");
    const QString yInC = QStringLiteral("C/y/011-1111111");
    // Traced from these rows: "전체" first selects every membership of the signed-in user, whatever
    // the second argument is. A group name selects that group's members, and a customer name
    // selects every membership of that name. A name plus a group node narrows to that group, with
    // the spaces around " C " ignored. w never appears because another user owns it, and results
    // come ordered by group, then name.
    QTest::newRow("root") << QStringList{QStringLiteral("전체")} << QStringList{x, y, yInC};
    QTest::newRow("root under any parent")
        << QStringList{QStringLiteral("전체"), QStringLiteral("A")} << QStringList{x, y, yInC};
    QTest::newRow("group") << QStringList{QStringLiteral("A")} << QStringList{x, y};
    QTest::newRow("group node") << QStringList{QStringLiteral("A"), QStringLiteral("전체")} << QStringList{x, y};
    QTest::newRow("name alone") << QStringList{QStringLiteral("y")} << QStringList{y, yInC};
    QTest::newRow("member node") << QStringList{QStringLiteral("y"), QStringLiteral(" C ")} << QStringList{yInC};
    QTest::newRow("unknown") << QStringList{QStringLiteral("Q")} << QStringList{};
}

void TestAddressBookStore::membershipSelections()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    All_DataBase db;
    fillAddressBook(db);
    // Group C holds y a second time, which gives y two memberships for the selections to tell
    // apart.
    QCOMPARE(db.setGrp_mst(QStringLiteral("C"), QStringLiteral("C"), kUser, kTime), 1);
    db.setCust_grp_lst(QStringLiteral("011"), QStringLiteral("1111111"), QStringLiteral("y"), QStringLiteral("C"),
                       kUser, kTime);
    const QList<User> members =
        arguments.size() == 1 ? db.getCust_grp_lst(arguments[0]) : db.getCust_grp_lst(arguments[0], arguments[1]);
    QCOMPARE(phones(members), expected);
}

void TestAddressBookStore::custDeleteRemovesCustomerMembershipsAndAnniversaries()
{
    All_DataBase db;
    fillAddressBook(db);
    // y is also put into B, so the delete must clear more than one membership row.
    db.setCust_grp_lst(QStringLiteral("011"), QStringLiteral("1111111"), QStringLiteral("y"), QStringLiteral("B"),
                       kUser, kTime);
    for (const QString &day :
         {QStringLiteral("2000-01-01"), QStringLiteral("2000-02-02"), QStringLiteral("2000-03-03")}) {
        // Three anniversary rows are written straight through SQL with the same number as customer
        // y.
        QVERIFY(m_env.exec(QStringLiteral("INSERT INTO memo_mst (user_id, tel_grp, tel_no, memo_date, code_grp, "
                                          "code_valu, regi_date) VALUES (?, '011', '1111111', ?, '100', '1', ?)"),
                           {kUser, day, kTime}));
    }
    // The same number of another subscriber stays.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO memo_mst (user_id, tel_grp, tel_no, memo_date, code_grp, code_valu, "
                                      "regi_date) VALUES ('lee', '011', '1111111', '2000-01-01', '100', '1', ?)"),
                       {kTime}));
    // Deleting by number and owner removes y's cust_mst row, both of y's memberships and all three
    // of its memo_mst rows. The other user's rows with the same number remain.
    Cust_Grp(db).cust_delete(QStringLiteral("011"), QStringLiteral("1111111"), kUser);
    QCOMPARE(m_env.rows(QStringLiteral("SELECT cust_name FROM cust_mst ORDER BY cust_name")),
             (QStringList{QStringLiteral("x"), QStringLiteral("z")}));
    QCOMPARE(m_env.rows(QStringLiteral("SELECT user_id, grp_name, cust_name FROM cust_grp_lst ORDER BY user_id")),
             (QStringList{QStringLiteral("kim|A|x"), QStringLiteral("lee|A|w")}));
    QCOMPARE(m_env.rows(QStringLiteral("SELECT user_id FROM memo_mst")), QStringList{QStringLiteral("lee")});
}

void TestAddressBookStore::groupCountAnswersForSignedInUserOnly()
{
    All_DataBase db;
    fillAddressBook(db);
    // The group name is the only argument; the owner is the signed-in User::userid. It counts
    // groups of that name, not members. The signed-in user owns one B and the other user none, so
    // the answers are "1" then "0", returned as strings.
    QCOMPARE(db.getGrp_count(QStringLiteral("B")), QStringLiteral("1"));
    User::userid = QStringLiteral("lee");
    QCOMPARE(db.getGrp_count(QStringLiteral("B")), QStringLiteral("0"));
}

void TestAddressBookStore::customerListIsOrderedByName()
{
    All_DataBase db;
    fillAddressBook(db);
    QCOMPARE(phones(db.getCust_mst(kUser)),
             (QStringList{QStringLiteral("/x/016-2222222"), QStringLiteral("/y/011-1111111"),
                          QStringLiteral("/z/017-3333333")}));
    // The number lookup by name joins prefix and number without a hyphen, and an unknown name
    // gives an empty string.
    QCOMPARE(db.getCust_mst_name(QStringLiteral("z"), kUser), QStringLiteral("0173333333"));
    QVERIFY(db.getCust_mst_name(QStringLiteral("없는 이"), kUser).isEmpty());
}

void TestAddressBookStore::missingDataSourceAnswersFallbacks()
{
    // With the data source broken, writes answer 0, the tree optional is disengaged, the count is
    // a null string, the name lookup answers the fixed "a", and both lists come back empty.
    m_env.breakDataSource();
    All_DataBase db;
    QCOMPARE(db.setGrp_mst(QStringLiteral("A"), QStringLiteral("A"), kUser, kTime), 0);
    QCOMPARE(db.setCust(QStringLiteral("011"), QStringLiteral("1"), QStringLiteral("x"), kUser, kTime), 0);
    QVERIFY(!db.getCust_grp_lst_(kUser));
    QVERIFY(db.getGrp_count(QStringLiteral("A")).isNull());
    QCOMPARE(db.getCust_mst_name(QStringLiteral("x"), kUser), QStringLiteral("a"));
    QVERIFY(db.getCust_mst(kUser).isEmpty());
    QVERIFY(db.getCust_grp_lst(QStringLiteral("전체")).isEmpty());
}

// QTEST_APPLESS_MAIN builds a main without any application object, so none of these tests may need
// one.
QTEST_APPLESS_MAIN(TestAddressBookStore)
#include "tst_addressbook_store.moc"
