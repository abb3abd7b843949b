#include "corvella.h"
#include "emospec_form.h"
#include "recorders.h"
#include "sidewindows.h"
#include "stringtreemodel.h"
#include "testenvironment.h"
#include "user.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <QtTest>

// The special-character and emoticon picker on a real main window and a temp database.
class TestEmoticonPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void gridHoldsItsFiftyCells();
    void cellAppends_data();
    void cellAppends();
    void threeHearts();
    void quickPressesAllCount();
    void treeEmoticonReplaces_data();
    void treeEmoticonReplaces();
    void nodesWithoutTextEmptyTheMessage_data();
    void nodesWithoutTextEmptyTheMessage();
    void emoticonButtonOpensThePicker();

private:
    // A node below the root: "category" or "category/title".
    QModelIndex node(const QString &path) const;
    // Presses on a tree node as the subscriber would.
    void press(const QModelIndex &index) const;
    QString message() const { return m_window->msg_jtxta_message()->toPlainText(); }
    QString shownCounters() const
    {
        return m_window->msg_jtxt_count()->text() + QLatin1Char('/') + m_window->msg_JlblCnt()->text();
    }

    TestEnvironment m_env;
    RecordingBoxes m_boxes;
    std::unique_ptr<Corvella> m_window;
    std::unique_ptr<EmoSpec_Form> m_picker;
};

void TestEmoticonPicker::initTestCase()
{
    User::userid = QStringLiteral("kim");
}

void TestEmoticonPicker::init()
{
    QVERIFY(m_env.resetDatabase());
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO imtc_mst (imtc_nm) VALUES ('빈분류')")));
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO imtc_mst (imtc_nm) VALUES ('여러줄')")));
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO imtc_lst (imtc_nm, imtc_subnm, imtc_txt) VALUES (?, ?, ?)"),
                       {QStringLiteral("여러줄"), QStringLiteral("두 줄"), QStringLiteral("ab\ncd")}));
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO imtc_lst (imtc_nm, imtc_subnm, imtc_txt) VALUES (?, ?, ?)"),
                       {QStringLiteral("여러줄"), QStringLiteral("빈 글"), QString()}));
    m_window = std::make_unique<Corvella>();
    m_picker = std::make_unique<EmoSpec_Form>();
    m_picker->setParent_(m_window.get());
    m_picker->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_picker.get()));
}

void TestEmoticonPicker::cleanup()
{
    m_picker.reset();
    m_window.reset();
}

QModelIndex TestEmoticonPicker::node(const QString &path) const
{
    const auto *model = qobject_cast<const StringTreeModel *>(m_picker->tree()->model());
    QModelIndex index = model->rootIndex();
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QModelIndexList found =
            model->match(model->index(0, 0, index), Qt::DisplayRole, part, 1, Qt::MatchExactly);
        if (found.isEmpty()) {
            return {};
        }
        index = found.first();
    }
    return index;
}

void TestEmoticonPicker::press(const QModelIndex &index) const
{
    QTreeView *tree = m_picker->tree();
    m_picker->findChild<QTabWidget *>(QStringLiteral("JTabbedPane1"))->setCurrentIndex(1);
    tree->expandAll();
    tree->scrollTo(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
}

void TestEmoticonPicker::gridHoldsItsFiftyCells()
{
    QStringList names;
    for (const QLineEdit *cell : m_picker->findChildren<QLineEdit *>()) {
        QVERIFY(cell->isReadOnly());
        names << cell->objectName();
    }
    QCOMPARE(names.size(), 50);
    QVERIFY(names.contains(QStringLiteral("jtxt_emo1")) && names.contains(QStringLiteral("jtxt_emo45")));
    QVERIFY(names.contains(QStringLiteral("JTextField10")) && names.contains(QStringLiteral("JTextField50")));
    QVERIFY(!names.contains(QStringLiteral("jtxt_emo10")) && !names.contains(QStringLiteral("jtxt_emo46")));
}

void TestEmoticonPicker::cellAppends_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("counters");

    QTest::newRow("heart on an empty message") << QString() << "jtxt_emo2" << QStringLiteral("♡") << "2/1";
    QTest::newRow("percent adds one byte") << "ab"
                                           << "JTextField10"
                                           << "ab%"
                                           << "3/1";
    QTest::newRow("*^^* adds four bytes") << "ab"
                                          << "jtxt_emo42"
                                          << "ab*^^*"
                                          << "6/1";
    QTest::newRow("^^ after a line break counts the break as %n") << "ab\ncd"
                                                                  << "jtxt_emo41"
                                                                  << "ab\ncd^^"
                                                                  << "8/1";
    QTest::newRow("full-width at is two bytes") << "ab"
                                                << "JTextField48" << QStringLiteral("ab＠") << "4/1";
    QTest::newRow("Hangul letter yu") << QStringLiteral("가") << "jtxt_emo16" << QStringLiteral("가ㅠ") << "4/1";
    QTest::newRow("the 81st byte starts a second piece")
        << QString(79, u'a') << "jtxt_emo1" << QString(79, u'a') + QStringLiteral("▒") << "81/2";
}

void TestEmoticonPicker::cellAppends()
{
    QFETCH(QString, before);
    QFETCH(QString, cell);
    QFETCH(QString, after);
    QFETCH(QString, counters);
    QPlainTextEdit *area = m_window->msg_jtxta_message();
    area->setPlainText(before);
    // The text goes to the end whatever the caret.
    QTextCursor start = area->textCursor();
    start.movePosition(QTextCursor::Start);
    area->setTextCursor(start);

    QTest::mouseClick(m_picker->findChild<QLineEdit *>(cell), Qt::LeftButton);

    QCOMPARE(message(), after);
    QCOMPARE(shownCounters(), counters);
}

void TestEmoticonPicker::threeHearts()
{
    auto *heart = m_picker->findChild<QLineEdit *>(QStringLiteral("jtxt_emo2"));
    m_window->msg_jtxta_message()->setPlainText(QStringLiteral("hi"));
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(heart, Qt::LeftButton);
        seen << shownCounters();
    }

    QCOMPARE(message(), QStringLiteral("hi♡♡♡"));
    QCOMPARE(seen, QStringList({"4/1", "6/1", "8/1"}));
    QVERIFY(m_picker->isVisible());
}

// Three presses in quick succession: the second arrives as the double-click's press.
void TestEmoticonPicker::quickPressesAllCount()
{
    auto *heart = m_picker->findChild<QLineEdit *>(QStringLiteral("jtxt_emo2"));
    QWindow *window = m_picker->windowHandle();
    const QPoint centre = window->mapFromGlobal(heart->mapToGlobal(heart->rect().center()));
    m_window->msg_jtxta_message()->setPlainText(QStringLiteral("hi"));

    QTest::mouseDClick(window, Qt::LeftButton, {}, centre);
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);

    QCOMPARE(message(), QStringLiteral("hi♡♡♡"));
    QCOMPARE(shownCounters(), QStringLiteral("8/1"));
}

void TestEmoticonPicker::treeEmoticonReplaces_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("counters");

    QTest::newRow("shipped emoticon") << QStringLiteral("감사/꽃 한 송이")
                                      << QStringLiteral("@}-->-- 감사의 마음을 담아 드립니다") << "35/1";
    QTest::newRow("several lines count their breaks as %n") << QStringLiteral("여러줄/두 줄") << "ab\ncd"
                                                            << "6/1";
}

void TestEmoticonPicker::treeEmoticonReplaces()
{
    QFETCH(QString, path);
    QFETCH(QString, after);
    QFETCH(QString, counters);
    m_window->msg_jtxta_message()->setPlainText(QStringLiteral("typed before"));

    press(node(path));

    QCOMPARE(message(), after);
    QCOMPARE(shownCounters(), counters);
}

void TestEmoticonPicker::nodesWithoutTextEmptyTheMessage_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("root") << QString();
    QTest::newRow("category") << QStringLiteral("감사");
    QTest::newRow("none item of an empty category") << QStringLiteral("빈분류/없음");
    QTest::newRow("emoticon without a stored text") << QStringLiteral("여러줄/빈 글");
}

void TestEmoticonPicker::nodesWithoutTextEmptyTheMessage()
{
    QFETCH(QString, path);
    const QModelIndex index = node(path);
    QVERIFY(index.isValid());
    m_window->msg_jtxta_message()->setPlainText(QStringLiteral("typed before"));

    press(index);

    QCOMPARE(m_picker->tree()->currentIndex(), index);
    QCOMPARE(message(), QString());
    QCOMPARE(shownCounters(), QStringLiteral("0/0"));
}

void TestEmoticonPicker::emoticonButtonOpensThePicker()
{
    m_picker.reset();
    SideWindows sideWindows;
    SideWindowOpener::setInstance(&sideWindows);
    m_window->show();
    QString title;
    QPoint position;
    QTimer::singleShot(0, this, [&] {
        auto *picker = qobject_cast<EmoSpec_Form *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        title = picker->windowTitle();
        position = picker->pos();
        QTest::mouseClick(picker->findChild<QLineEdit *>(QStringLiteral("jtxt_emo4")), Qt::LeftButton);
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("JButton1")), Qt::LeftButton);
    });

    QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("msg_jbtn_imoticon")), Qt::LeftButton);
    SideWindowOpener::setInstance(nullptr);

    QCOMPARE(title, QStringLiteral("특수문자/이모티콘"));
    QCOMPARE(position, QPoint(134, 250));
    // Closing keeps every pick.
    QCOMPARE(message(), QStringLiteral("★"));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_window->focusWidget(), m_window->msg_jtxta_message());
}

QTEST_MAIN(TestEmoticonPicker)
#include "tst_emoticon_picker.moc"
