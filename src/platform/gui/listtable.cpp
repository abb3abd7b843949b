#include "listtable.h"

#include "fonts.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace {

// The narrowest column a list asks for: a 10-pixel tick column.
constexpr int kNarrowestColumn = 10;

// Draws a tick box centred in its cell, shrunk to fit a narrow column, and ticks or
// unticks on a click anywhere in the cell. The style's own hit area lies at the cell's
// left margin and may lie wholly outside a narrow column, so it is not used.
class TickCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

bool isTickCell(const QModelIndex &index)
{
    const Qt::ItemFlags flags = index.flags();
    return flags.testFlag(Qt::ItemIsUserCheckable) && flags.testFlag(Qt::ItemIsEnabled);
}

void TickCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!isTickCell(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();

    // The cell's background and selection as for any cell, without the style's tick box.
    const Qt::CheckState state = cell.checkState;
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    const int preferred = style->pixelMetric(QStyle::PM_IndicatorWidth, &cell, widget);
    const int side = std::max(1, std::min({preferred, cell.rect.width() - 2, cell.rect.height() - 2}));
    QStyleOptionViewItem box(cell);
    box.rect = QRect(0, 0, side, side);
    box.rect.moveCenter(cell.rect.center());
    box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    box.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

bool TickCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    const bool mouse =
        type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
    if (!isTickCell(index) || !mouse) {
        // The space key ticks as before.
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    const auto *click = static_cast<QMouseEvent *>(event);
    if (click->button() != Qt::LeftButton || !option.rect.contains(click->position().toPoint())) {
        return false;
    }
    // The press and a double-click's second press are taken here, so they open no
    // editor; the tick changes when the button is let go, as with any check box.
    if (type != QEvent::MouseButtonRelease) {
        return true;
    }
    const bool ticked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace

void setPlainRows(QTableView *table)
{
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(18);
}

QTableView *listTable(const QString &name, QAbstractItemModel *model, QWidget *parent)
{
    auto *table = new QTableView(parent);
    table->setObjectName(name);
    table->setModel(model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setItemDelegate(new TickCellDelegate(table));
    // Without this the header widens a narrow tick column to the style's minimum.
    table->horizontalHeader()->setMinimumSectionSize(kNarrowestColumn);
    setPlainRows(table);
    return table;
}

void setTableFont(QTableView *table, int pixelSize)
{
    const QFont font = plainFont(pixelSize);
    table->setFont(font);
    table->horizontalHeader()->setFont(font);
}

void setBlackGrid(QTableView *table)
{
    table->setStyleSheet(QStringLiteral("QTableView { gridline-color: black; border: 1px solid black; }"));
}
