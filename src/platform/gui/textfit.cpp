#include "textfit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <QtMath>

namespace TextFit {

namespace {

// Shows a cut cell's whole text; leaves every other tooltip to the view.
class WholeTextTips : public QObject
{
public:
    explicit WholeTextTips(QAbstractItemView *view) : QObject(view), m_view(view) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip || watched != m_view->viewport()) {
            return false;
        }
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        const QString text = index.data(Qt::DisplayRole).toString();
        // A list's row runs on past the view's edge, which cuts it there.
        const QRect cell = m_view->visualRect(index).intersected(m_view->viewport()->rect());
        if (!index.isValid() || !index.data(Qt::ToolTipRole).isNull() || cellWidth(m_view, text) <= cell.width()) {
            return false;
        }
        QToolTip::showText(help->globalPos(), text, m_view->viewport(), cell);
        return true;
    }

private:
    QAbstractItemView *m_view;
};

void shrinkFont(QWidget *widget, const QString &text, int room)
{
    QFont font = widget->parentWidget() ? widget->parentWidget()->font() : QApplication::font(widget);
    const int full = QFontInfo(font).pixelSize();
    int size = full;
    font.setPixelSize(size);
    while (size > 1 && textWidth(font, text) > room) {
        font.setPixelSize(--size);
    }
    // Small digits keep whole-pixel strokes, so they read as dark as full-size ones.
    if (size < full) {
        font.setHintingPreference(QFont::PreferFullHinting);
    }
    widget->setFont(font);
}

// The longest value each column title stands for.
QStringList samplesFor(const QString &title)
{
    static const QHash<QString, QStringList> samples = {
        {QStringLiteral("이  름"), {kName}},
        {QStringLiteral("이 름"), {kName}},
        {QStringLiteral("이름"), {kName}},
        {QStringLiteral("고객명"), {kName}},
        {QStringLiteral("수신자"), {kName}},
        {QStringLiteral("그룹명"), {kName}},
        {QStringLiteral("소속그룹"), {kName}},
        {QStringLiteral("핸드폰"), {kDashedPhone}},
        {QStringLiteral("전화번호"), {kDashedPhone}},
        {QStringLiteral("수신번호"), {kDashedPhone}},
        {QStringLiteral("예약일시"), {kMoment}},
        {QStringLiteral("등록일시"), {kMoment}},
        {QStringLiteral("기념일"), {kDate, kKind}},
        {QStringLiteral("기념일명"), {kKind}},
        {QStringLiteral("기념일종류"), {kKind}},
        {QStringLiteral("예약종류"), {QStringLiteral("기념일")}},
        {QStringLiteral("메시지종류"), {QStringLiteral("기념일")}},
        {QStringLiteral("전송상태"), {QStringLiteral("전송성공")}},
    };
    return samples.value(title);
}

// Room for the style's check box as the tick cells draw it: a pixel of margin on
// each side, and the grid line.
int tickColumnWidth(const QTableView *table)
{
    return table->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, table) + 2 + 1;
}

// Keeps a column stretched to the view's right edge (endColumnsAtEdge).
class EdgeColumn : public QObject
{
public:
    EdgeColumn(QTableView *table, int column)
        : QObject(table), m_table(table), m_column(column), m_least(table->columnWidth(column))
    {
        table->viewport()->installEventFilter(this);
        connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
            if (section != m_column) {
                fit();
            }
        });
        fit();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            fit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        const QHeaderView *header = m_table->horizontalHeader();
        int before = 0;
        for (int visual = 0; visual < header->visualIndex(m_column); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical)) {
                before += header->sectionSize(logical);
            }
        }
        m_table->setColumnWidth(m_column, qMax(m_least, m_table->viewport()->width() - before));
    }

    QTableView *m_table;
    int m_column;
    int m_least;
};

} // namespace

int textWidth(const QFont &font, const QString &text)
{
    // A cell elides its text when the fractional width exceeds the room by any amount.
    QFont hinted(font);
    hinted.setHintingPreference(QFont::PreferFullHinting);
    return qCeil(qMax(QFontMetricsF(font).horizontalAdvance(text), QFontMetricsF(hinted).horizontalAdvance(text)));
}

int cellWidth(const QAbstractItemView *view, const QString &text)
{
    // The style keeps a focus margin and one pixel on each side of a cell's text,
    // and the grid takes one pixel of the cell.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return textWidth(view->font(), text) + 2 * margin + 1;
}

int fieldWidth(const QLineEdit *field)
{
    // A line edit keeps two pixels beside its text on each side, and its frame.
    const int frame = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field) : 0;
    return textWidth(field->font(), field->text()) + 2 * (2 + frame);
}

void shrinkToShow(QLineEdit *field)
{
    const int frame = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field) : 0;
    shrinkFont(field, field->text(), field->contentsRect().width() - 2 * (2 + frame));
}

void keepWhole(QLineEdit *field)
{
    QObject::connect(field, &QLineEdit::textChanged, field, [field] { shrinkToShow(field); });
    shrinkToShow(field);
}

void shrinkToShow(QLabel *label)
{
    shrinkFont(label, label->text(), label->contentsRect().width() - 2 * label->margin());
}

void widenColumn(QTableView *table, int column, const QStringList &samples)
{
    const QHeaderView *header = table->horizontalHeader();
    const int headerMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int width = table->columnWidth(column);
    const QString title = table->model() ? table->model()->headerData(column, Qt::Horizontal).toString() : QString();
    width = qMax(width, textWidth(header->font(), title) + 2 * headerMargin + 1);
    for (const QString &sample : samples) {
        width = qMax(width, cellWidth(table, sample));
    }
    table->setColumnWidth(column, width);
}

void fitColumns(QTableView *table)
{
    if (!table->model()) {
        return;
    }
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        if (table->model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).isValid()) {
            table->setColumnWidth(column, qMax(table->columnWidth(column), tickColumnWidth(table)));
            widenColumn(table, column);
            continue;
        }
        widenColumn(table, column, samplesFor(table->model()->headerData(column, Qt::Horizontal).toString()));
    }
    tipWholeText(table);
}

void endColumnsAtEdge(QTableView *table, int column)
{
    new EdgeColumn(table, column);
}

void tipWholeText(QAbstractItemView *view)
{
    view->setTextElideMode(Qt::ElideRight);
    view->viewport()->installEventFilter(new WholeTextTips(view));
}

} // namespace TextFit
