#include "textfit.h"

#include <QAbstractItemView>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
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

// The text's advance rounded up: a cell elides its text when the fractional width
// exceeds the room by any amount.
int advance(const QFont &font, const QString &text)
{
    return qCeil(QFontMetricsF(font).horizontalAdvance(text));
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

} // namespace

int cellWidth(const QAbstractItemView *view, const QString &text)
{
    // The style keeps a focus margin and one pixel on each side of a cell's text,
    // and the grid takes one pixel of the cell.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return advance(view->font(), text) + 2 * margin + 1;
}

int fieldWidth(const QLineEdit *field)
{
    // A line edit keeps two pixels beside its text on each side, and its frame.
    const int frame = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field) : 0;
    return advance(field->font(), field->text()) + 2 * (2 + frame);
}

void widenColumn(QTableView *table, int column, const QStringList &samples)
{
    const QHeaderView *header = table->horizontalHeader();
    const int headerMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int width = table->columnWidth(column);
    const QString title = table->model() ? table->model()->headerData(column, Qt::Horizontal).toString() : QString();
    width = qMax(width, advance(header->font(), title) + 2 * headerMargin + 1);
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
        // A column whose title shows on hover is narrow by design (a tick column).
        if (table->model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).isValid()) {
            continue;
        }
        widenColumn(table, column, samplesFor(table->model()->headerData(column, Qt::Horizontal).toString()));
    }
    tipWholeText(table);
}

void tipWholeText(QAbstractItemView *view)
{
    view->setTextElideMode(Qt::ElideRight);
    view->viewport()->installEventFilter(new WholeTextTips(view));
}

} // namespace TextFit
