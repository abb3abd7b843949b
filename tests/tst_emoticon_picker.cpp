/*
 * Drives the special-character and emoticon picker on a Corvella main window backed by a freshly
 * reset test database. init seeds two extra categories, one empty and one with a multi-line entry
 * and a text-less entry. It then builds the window and picker and waits until the picker is
 * exposed; cleanup destroys the picker before the window. Cases click grid cells or tree nodes,
 * then read back the window's message and its two counters joined as "bytes/pieces". The last case
 * grabs each cell's pixels and glyph runs to check that every symbol is drawable and reads like
 * the rest.
 */
#include "corvella.h"
#include "disabledtext.h"
#include "emospec_form.h"
#include "recorders.h"
#include "sidewindows.h"
#include "stringtreemodel.h"
#include "testenvironment.h"
#include "user.h"

#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTabWidget>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <QtTest>

namespace {

// A mark reads where it stands out from its ground at least this much, as symbols and
// large text need.
constexpr qreal kReadableContrast = 3.0;

// What of a cell's text reads, as the cell draws it: the pixels that stand out from the
// colour most of the cell shows, and the box around them.
struct Ink
{
    // In the grab's coordinates; it stays a null QRect when nothing reads, since |= with a null
    // rect yields the other rect.
    QRect box;
    int pixels = 0;
};

// Makes two passes over the grab. The first counts each exact colour, and the most frequent one is
// taken as the ground. The second keeps pixels whose contrastRatio against that ground is at least
// kReadableContrast, so faint anti-aliased edges drop out. For example, a cell with 700 white
// pixels and a thin black glyph has white as its ground and counts only the black strokes.
Ink readableInk(QWidget *cell)
{
    const QImage shot = cell->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            ++counts[shot.pixel(x, y)];
        }
    }
    // max_element over the hash's key-value pairs picks the colour with the largest count; on a
    // tie the first in hash order wins.
    const QColor ground = QColor::fromRgb(
        std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](const auto &a, const auto &b) {
            return a.second < b.second;
        })->first);
    Ink ink;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (contrastRatio(QColor::fromRgb(shot.pixel(x, y)), ground) >= kReadableContrast) {
                ink.box |= QRect(x, y, 1, 1);
                ++ink.pixels;
            }
        }
    }
    return ink;
}

// Takes the list by value so sorting leaves the caller's list alone, and needs a non-empty list.
// For an even count it returns the upper middle: {3,5,7,9} gives index 2, so 7.
int median(QList<int> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The characters of the text that no font drawing it has: each would show as an empty box.
QString missingCharacters(const QString &text, const QFont &font)
{
    // A single line of unbounded width lays out the whole text, so glyphRuns() covers every
    // character, including runs that font fallback draws in other fonts.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QString missing;
    // toUcs4 checks characters outside the BMP whole rather than as surrogate halves; a character
    // is missing only when no run's raw font supports it.
    for (const char32_t character : text.toUcs4()) {
        if (std::none_of(runs.cbegin(), runs.cend(),
                         [character](const QGlyphRun &run) { return run.rawFont().supportsCharacter(character); })) {
            missing += QString::fromUcs4(&character, 1);
        }
    }
    // Glyph index 0 is a font's missing-glyph box, so a run containing it shows an empty box even
    // where a font was chosen for the character; the family name is appended to say which.
    for (const QGlyphRun &run : runs) {
        if (run.glyphIndexes().contains(0)) {
            missing += QStringLiteral(" (an empty box in %1)").arg(run.rawFont().familyName());
        }
    }
    return missing;
}

} // namespace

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
    void everySymbolReadsLikeItsNeighbours();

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

    // m_picker is declared after m_window, so it is destroyed first by default too, matching the
    // order cleanup resets them in.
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
    // Seeds the category 빈분류 with no entries, and 여러줄 with one two-line entry and one entry whose
    // text is a null value.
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
    // Grabs and clicks need a mapped, exposed window; without this wait they could hit nothing.
    QVERIFY(QTest::qWaitForWindowExposed(m_picker.get()));
}

void TestEmoticonPicker::cleanup()
{
    m_picker.reset();
    m_window.reset();
}

// Walks the path one part at a time, matching exact display text among the direct children of the
// current index. An empty path returns the root index, and a part with no match returns an invalid
// index.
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

// Switches to tab 1, where the tree lives, and expands everything so the target row has a visual
// rect. It then scrolls that row into view and clicks its centre.
void TestEmoticonPicker::press(const QModelIndex &index) const
{
    QTreeView *tree = m_picker->tree();
    m_picker->findChild<QTabWidget *>(QStringLiteral("JTabbedPane1"))->setCurrentIndex(1);
    tree->expandAll();
    tree->scrollTo(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
}

// The names checked show the grid mixes jtxt_emo and JTextField names, with jtxt_emo10 and
// jtxt_emo46 not present.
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

// The counters read bytes/pieces. For example, "ab" plus "*^^*" is 6 bytes, and 가 plus ㅠ counts
// two bytes each, giving 4.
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
    // The break counts as the two characters %n: 2 + 2 + 2 for "ab\ncd", plus 2 for ^^, gives 8.
    QTest::newRow("^^ after a line break counts the break as %n") << "ab\ncd"
                                                                  << "jtxt_emo41"
                                                                  << "ab\ncd^^"
                                                                  << "8/1";
    QTest::newRow("full-width at is two bytes") << "ab"
                                                << "JTextField48" << QStringLiteral("ab＠") << "4/1";
    QTest::newRow("Hangul letter yu") << QStringLiteral("가") << "jtxt_emo16" << QStringLiteral("가ㅠ") << "4/1";
    // 79 single-byte characters plus the two-byte ▒ makes 81 bytes, one past a piece of 80, so the
    // count shows 2 pieces.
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

// Each click appends one heart, so the bytes go 2 + 2n: 4, 6 and then 8. A cell click also leaves
// the picker open.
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
    // The events go to the window handle, so the heart's centre is mapped from widget to global to
    // window coordinates.
    QWindow *window = m_picker->windowHandle();
    const QPoint centre = window->mapFromGlobal(heart->mapToGlobal(heart->rect().center()));
    m_window->msg_jtxta_message()->setPlainText(QStringLiteral("hi"));

    QTest::mouseDClick(window, Qt::LeftButton, {}, centre);
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);

    QCOMPARE(message(), QStringLiteral("hi♡♡♡"));
    QCOMPARE(shownCounters(), QStringLiteral("8/1"));
}

// A tree entry replaces "typed before" outright. The shipped entry counts 35 bytes, and "ab\ncd"
// counts 2 + 2 + 2 = 6.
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

// The rows are the root (an empty path), a category, the placeholder under the empty category, and
// an entry with a null text; each press clears the message and shows "0/0".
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

// The button's click opens the picker modally and does not return until it closes. A zero timer
// therefore does the checking inside that modal loop: it records the title and position, picks
// jtxt_emo4 and presses JButton1 to close. The fixture picker is reset first so the only modal
// widget is the one the button opens.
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
    // Clears the opener before the local SideWindows is destroyed at the end of the scope.
    SideWindowOpener::setInstance(nullptr);

    QCOMPARE(title, QStringLiteral("특수문자/이모티콘"));
    QCOMPARE(position, QPoint(134, 250));
    // Closing keeps every pick.
    QCOMPARE(message(), QStringLiteral("★"));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_window->focusWidget(), m_window->msg_jtxta_message());
}

// Every symbol of the grid is drawn by a font that has it, and reads as large and as
// dark as its neighbours: what of it reads spans at least half, and counts at least a
// fifth of the pixels, of what the grid's middle cell shows.
void TestEmoticonPicker::everySymbolReadsLikeItsNeighbours()
{
    const QList<QLineEdit *> cells = m_picker->findChildren<QLineEdit *>();
    QCOMPARE(cells.size(), 50);
    QList<Ink> inks;
    QList<int> spans;
    QList<int> pixels;
    for (QLineEdit *cell : cells) {
        const Ink ink = readableInk(cell);
        inks << ink;
        spans << qMax(ink.box.width(), ink.box.height());
        pixels << ink.pixels;
    }
    // Medians over all 50 cells set the reference, so a single odd cell cannot move it. The span
    // is the larger side of a cell's box.
    const int span = median(spans);
    const int weight = median(pixels);
    QStringList found;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QLineEdit *cell = cells.at(i);
        if (const QString missing = missingCharacters(cell->text(), cell->font()); !missing.isEmpty()) {
            found << QStringLiteral("%1 \"%2\": no font drawing it has %3")
                         .arg(cell->objectName(), cell->text(), missing);
        }
        // Integer products avoid division. With a median span of 14, a cell spanning 6 fails since
        // 12 < 14; with a median weight of 100, a cell of 19 pixels fails since 95 < 100.
        if (spans.at(i) * 2 < span || pixels.at(i) * 5 < weight) {
            found << QStringLiteral("%1 \"%2\": reads over %3x%4 px in %5 px, its neighbours over %6 px in %7")
                         .arg(cell->objectName(), cell->text())
                         .arg(inks.at(i).box.width())
                         .arg(inks.at(i).box.height())
                         .arg(pixels.at(i))
                         .arg(span)
                         .arg(weight);
        }
    }
    // Every problem is gathered first, so one failure lists all the cells at once.
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(TestEmoticonPicker)
#include "tst_emoticon_picker.moc"
