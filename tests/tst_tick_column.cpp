/*
 * Tests the shared list table's tick column. Each test builds a fresh two-row checkable model and
 * a 240×120 window holding the table made by listTable, then clicks or types and reads the model's
 * tick flags back. init and cleanup run around every test, so no tick carries over from one test
 * to the next. spot turns a cell and a place name into a viewport point.
 */
#include "checkabletablemodel.h"
#include "listtable.h"

#include <QHeaderView>
#include <QTableView>
#include <QtTest>

namespace {

// Two customers under a tick column, as every checkable list of the program shows them.
class TwoRows : public CheckableTableModel
{
public:
    TwoRows() : CheckableTableModel({QStringLiteral("이  름"), QStringLiteral("핸드폰")}, true)
    {
        // The tests expect both rows to start unticked, and column 1 to hold text rather than a
        // tick.
        setRows({{QStringLiteral("가"), QStringLiteral("011-1111111")},
                 {QStringLiteral("나"), QStringLiteral("016-2222222")}});
    }
};

} // namespace

// The shared list table: its tick column ticks by mouse at the narrow widths the windows use.
class TestTickColumn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void clickAnywhereInTheTickCell_data();
    void clickAnywhereInTheTickCell();
    void secondClickUnticks();
    void clickOnTextLeavesTheTick();
    void spaceKeyStillTicks();

private:
    // Reads the model rather than the view, so each check sees what the input did to the data.
    bool ticked(int row) const { return m_model->rows().at(row).ticked; }
    QPoint spot(int row, int column, const QString &where) const;

    std::unique_ptr<TwoRows> m_model;
    std::unique_ptr<QWidget> m_window;
    QTableView *m_table = nullptr;
};

void TestTickColumn::init()
{
    m_model = std::make_unique<TwoRows>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(240, 120);
    m_table = listTable(QStringLiteral("JTable1"), m_model.get(), m_window.get());
    setTableFont(m_table, 12);
    setBlackGrid(m_table);
    m_table->setGeometry(0, 0, 240, 120);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestTickColumn::cleanup()
{
    // The window goes first: it owns the table, and the table must not outlive the model it shows.
    m_window.reset();
    m_model.reset();
}

QPoint TestTickColumn::spot(int row, int column, const QString &where) const
{
    // visualRect is in viewport coordinates, the same ones mouseClick uses on the viewport below.
    const QRect cell = m_table->visualRect(m_model->index(row, column));
    if (where == u"left edge") {
        // The one-pixel inset keeps the point inside the cell, since right() is the cell's last
        // pixel column; at a width of 10 the two edge points are 7 pixels apart.
        return {cell.left() + 1, cell.center().y()};
    }
    if (where == u"right edge") {
        return {cell.right() - 1, cell.center().y()};
    }
    return cell.center();
}

void TestTickColumn::clickAnywhereInTheTickCell_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("where");

    // Six rows in all: two narrow widths times three points in the cell.
    for (const int width : {10, 20}) {
        for (const char *where : {"left edge", "centre", "right edge"}) {
            QTest::addRow("%d px, %s", width, where) << width << QString::fromLatin1(where);
        }
    }
}

void TestTickColumn::clickAnywhereInTheTickCell()
{
    QFETCH(int, width);
    QFETCH(QString, where);
    m_table->setColumnWidth(0, width);
    // Checks that the width really took, so that a minimum section size cannot quietly widen the
    // column under the test.
    QCOMPARE(m_table->columnWidth(0), width);

    // Clicks row 1, so an unticked row 0 shows that the click reached only its own row.
    QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, spot(1, 0, where));

    QVERIFY(!ticked(0));
    QVERIFY(ticked(1));
}

void TestTickColumn::secondClickUnticks()
{
    m_table->setColumnWidth(0, 10);
    QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, spot(0, 0, QStringLiteral("centre")));
    QVERIFY(ticked(0));
    QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, spot(0, 0, QStringLiteral("centre")));
    QVERIFY(!ticked(0));
}

void TestTickColumn::clickOnTextLeavesTheTick()
{
    m_table->setColumnWidth(0, 10);
    QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, spot(0, 1, QStringLiteral("left edge")));
    QVERIFY(!ticked(0));
    // The click still moves the current index onto the text cell.
    QCOMPARE(m_table->currentIndex(), m_model->index(0, 1));
}

void TestTickColumn::spaceKeyStillTicks()
{
    m_table->setColumnWidth(0, 10);
    m_table->setFocus();
    // Space acts on the current index, here row 1's tick cell.
    m_table->setCurrentIndex(m_model->index(1, 0));
    QTest::keyClick(m_table, Qt::Key_Space);
    QVERIFY(ticked(1));
}

QTEST_MAIN(TestTickColumn)
#include "tst_tick_column.moc"
