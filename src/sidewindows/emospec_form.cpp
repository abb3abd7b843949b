#include "emospec_form.h"

#include "corvella.h"
#include "fonts.h"
#include "imagebutton.h"
#include "stringtreemodel.h"
#include "stringtreeview.h"
#include "textfit.h"
#include "trace.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextCursor>

namespace {

constexpr int kRows = 5;
constexpr int kColumns = 10;

const QString kCellTexts[kRows * kColumns] = {
    QStringLiteral("▒"),  QStringLiteral("♡"),    QStringLiteral("▲"),   QStringLiteral("★"),   QStringLiteral("☆"),
    QStringLiteral("♠"),  QStringLiteral("⊙"),    QStringLiteral("◈"),   QStringLiteral("▣"),   QStringLiteral("%"),
    QStringLiteral("▶"),  QStringLiteral("◀"),    QStringLiteral("▷"),   QStringLiteral("◁"),   QStringLiteral("♥"),
    QStringLiteral("ㅠ"), QStringLiteral("＃"),   QStringLiteral("Σ"),   QStringLiteral("♬"),   QStringLiteral("☜"),
    QStringLiteral("♨"),  QStringLiteral("☞"),    QStringLiteral("◆"),   QStringLiteral("◇"),   QStringLiteral("▼"),
    QStringLiteral("♣"),  QStringLiteral("♧"),    QStringLiteral("☎"),   QStringLiteral("『"),  QStringLiteral("』"),
    QStringLiteral("※"),  QStringLiteral("□"),    QStringLiteral("■"),   QStringLiteral("＼"),  QStringLiteral("○"),
    QStringLiteral("●"),  QStringLiteral("㉿"),   QStringLiteral("™"),   QStringLiteral("℡"),   QStringLiteral("♪"),
    QStringLiteral("^^"), QStringLiteral("*^^*"), QStringLiteral("^^;"), QStringLiteral("T.T"), QStringLiteral("-.-"),
    QStringLiteral("【"), QStringLiteral("】"),   QStringLiteral("＠"),  QStringLiteral("♂"),   QStringLiteral("♀"),
};

// Cell k (from 1, row by row) keeps the name it was designed with.
QString cellName(int k)
{
    return (k == 10 || k >= 46) ? QStringLiteral("JTextField%1").arg(k) : QStringLiteral("jtxt_emo%1").arg(k);
}

// The interface family draws a few symbols too small or too faint to read beside their
// neighbours at the grid's size: its pointing hands are smudges a few pixels wide, so
// they come from Symbola, at the size that makes them as large as the other symbols;
// its corner brackets are hairlines that only read in bold.
QFont cellFont(const QString &text)
{
    if (text == QStringLiteral("☜") || text == QStringLiteral("☞")) {
        QFont hands;
        hands.setFamilies({QStringLiteral("Symbola"), plainFont().family()});
        hands.setPixelSize(15);
        return hands;
    }
    return plainFont(12, text == QStringLiteral("『") || text == QStringLiteral("』"));
}

void fillBackground(QWidget *widget, const QColor &colour)
{
    widget->setAutoFillBackground(true);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    widget->setPalette(colours);
}

} // namespace

EmoSpec_Form::EmoSpec_Form() : m_stringTreeModel1(new StringTreeModel(this))
{
    Trace::line(QStringLiteral("empspec form loading"));
    setObjectName(QStringLiteral("EmoSpec_Form"));
    setWindowTitle(QStringLiteral("특수문자/이모티콘"));
    useInterfaceFont(this);
    setModal(true);
    fillBackground(this, QColor(231, 248, 175));
    setFixedSize(219, 219);
    buildControls();

    m_stringTreeModel1->setItems(QStringLiteral("전체"), m_db.getImtc_lst_().value_or(QStringList{}));
    m_tree->expand(m_stringTreeModel1->rootIndex());

    for (QLineEdit *cell : std::as_const(m_cells)) {
        cell->installEventFilter(this);
    }
    connect(m_tree, &QTreeView::pressed, this, &EmoSpec_Form::JTree1_mousePressed);
    connect(m_close, &QPushButton::clicked, this, &EmoSpec_Form::JButton1_actionPerformed);
}

void EmoSpec_Form::buildControls()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("JTabbedPane1"));
    m_tabs->setFont(plainFont(12));
    fillBackground(m_tabs, QColor(212, 208, 200));
    m_tabs->setGeometry(0, 0, 219, 190);

    auto *emoPanel = new QWidget;
    emoPanel->setObjectName(QStringLiteral("jpl_emoPanel"));
    fillBackground(emoPanel, QColor(211, 208, 199));
    auto *emoLayout = new QVBoxLayout(emoPanel);
    // One pixel of border leaves the grid room for its widest texts.
    emoLayout->setContentsMargins(1, 1, 1, 1);
    emoLayout->addWidget(buildGrid());
    m_tabs->addTab(emoPanel, QStringLiteral("특수문자"));

    auto *specPanel = new QWidget;
    specPanel->setObjectName(QStringLiteral("jpl_Spec"));
    fillBackground(specPanel, QColor(211, 208, 199));
    auto *specLayout = new QVBoxLayout(specPanel);
    specLayout->setContentsMargins(2, 2, 2, 2);
    m_tree = new StringTreeView(QStringLiteral("JTree1"), m_stringTreeModel1);
    m_tree->setFont(plainFont(12));
    specLayout->addWidget(m_tree);
    m_tabs->addTab(specPanel, QStringLiteral("이모티콘"));
    m_tabs->setCurrentIndex(0);

    m_close = new ImageButton(QStringLiteral("qv_closebut01.gif"), QStringLiteral("qv_closebut01a.gif"),
                              QStringLiteral("닫기"), this);
    m_close->setObjectName(QStringLiteral("JButton1"));
    m_close->setGeometry(153, 194, 60, 22);
}

QWidget *EmoSpec_Form::buildGrid()
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("jpl_emoticon"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    QPalette colours;
    colours.setColor(QPalette::Base, QColor(239, 239, 239));
    colours.setColor(QPalette::Highlight, QColor(204, 204, 255));
    colours.setColor(QPalette::HighlightedText, Qt::black);
    for (int k = 1; k <= kRows * kColumns; ++k) {
        auto *cell = new QLineEdit(kCellTexts[k - 1], grid);
        cell->setObjectName(cellName(k));
        cell->setReadOnly(true);
        cell->setFrame(false);
        cell->setAlignment(Qt::AlignCenter);
        cell->setFont(cellFont(cell->text()));
        cell->setPalette(colours);
        // A line edit asks for room for its font's widest glyph, far wider in Symbola than the
        // symbol it shows: a cell needs room for its own text only, so the columns of the
        // short emoticons ("*^^*") take the room that the symbols' give up.
        cell->setMinimumWidth(TextFit::fieldWidth(cell));
        cell->setCursor(Qt::PointingHandCursor);
        cell->setToolTip(cell->text());
        cell->setCursorPosition(0);
        layout->addWidget(cell, (k - 1) / kColumns, (k - 1) % kColumns);
        m_cells << cell;
    }
    // Every row as high as the interface font makes it, whatever font draws a symbol.
    const int rowHeight = m_cells.first()->sizeHint().height();
    for (QLineEdit *cell : std::as_const(m_cells)) {
        cell->setFixedHeight(rowHeight);
    }
    return grid;
}

void EmoSpec_Form::setVisible(bool visible)
{
    if (visible) {
        move(134, 250);
    }
    QDialog::setVisible(visible);
}

bool EmoSpec_Form::eventFilter(QObject *watched, QEvent *event)
{
    // The second press of a double-click arrives as a double-click event: it is a press too.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        if (auto *cell = qobject_cast<QLineEdit *>(watched); cell && m_cells.contains(cell)) {
            jtxtEmo_mousePressed(cell);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void EmoSpec_Form::jtxtEmo_mousePressed(QLineEdit *cell)
{
    if (!m_window) {
        return;
    }
    // Always at the end, whatever the caret or selection in the message area.
    QTextCursor end(m_window->msg_jtxta_message()->document());
    end.movePosition(QTextCursor::End);
    end.insertText(cell->text());
}

void EmoSpec_Form::JTree1_mousePressed(const QModelIndex &index)
{
    if (!m_window || !index.isValid()) {
        return;
    }
    // Whatever node was pressed, the message becomes the text stored under its title:
    // the root, a category, the "없음" item or an emoticon without a text empty it.
    m_window->msg_jtxta_message()->setPlainText(m_db.getImtc_1st(index.data().toString()));
    m_window->msg_jtxta_message()->setFocus();
}

void EmoSpec_Form::JButton1_actionPerformed()
{
    reject();
}

void EmoSpec_Form::EmoSpecForm_windowClosing()
{
    reject();
    if (m_window) {
        m_window->msg_jtxta_message()->setFocus();
    }
}

void EmoSpec_Form::closeEvent(QCloseEvent *event)
{
    if (event->spontaneous()) {
        EmoSpecForm_windowClosing();
    }
    QDialog::closeEvent(event);
}
