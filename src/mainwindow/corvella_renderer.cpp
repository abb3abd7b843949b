/*
 * Draws tree nodes with one of three icons, chosen by whether the node has children and whether a
 * tree view shows it expanded, and fixes every row at 16 pixels high. withTreeIcons loads the
 * three images into one renderer. initStyleOption puts the result of iconFor on each row's style
 * option. helpEvent measures the row through sizeHint and shows the full text as a tooltip only
 * when the cell's visible part is too narrow for it.
 */
#include "corvella_renderer.h"

#include "images.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>
#include <QTreeView>

namespace {

// Also sets the icon size: two pixels less, so 14 by 14.
constexpr int kRowHeight = 16;

} // namespace

Corvella_Renderer::Corvella_Renderer(QObject *parent) : QStyledItemDelegate(parent)
{
}

Corvella_Renderer *Corvella_Renderer::withTreeIcons(QObject *parent)
{
    auto *renderer = new Corvella_Renderer(parent);
    renderer->setClosedIcon(QIcon(Images::pixmap(QStringLiteral("qv_icon01.gif"))));
    renderer->setOpenIcon(QIcon(Images::pixmap(QStringLiteral("qv_icon03.gif"))));
    renderer->setLeafIcon(QIcon(Images::pixmap(QStringLiteral("qv_icon02.gif"))));
    return renderer;
}

QIcon Corvella_Renderer::iconFor(const QModelIndex &index, const QWidget *view) const
{
    // Needs a valid index, since it asks the index's model; a node without children gets the leaf
    // icon in any view.
    if (!index.model()->hasChildren(index)) {
        return m_leaf;
    }
    const auto *tree = qobject_cast<const QTreeView *>(view);
    // In a view that is not a tree, the cast gives null, so a parent node always shows the closed
    // icon.
    return (tree && tree->isExpanded(index)) ? m_open : m_closed;
}

QSize Corvella_Renderer::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is forced; the width stays the base delegate's measure of icon, text and
    // margins.
    size.setHeight(kRowHeight);
    return size;
}

bool Corvella_Renderer::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    // Other help events, invalid indexes and nodes whose model gives its own tooltip keep the
    // default handling.
    if (event->type() != QEvent::ToolTip || !index.isValid() || !index.data(Qt::ToolTipRole).isNull()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    // The row needs its icon, its text and the style's margins, under either hinting;
    // the view shows it up to its own edge.
    QStyleOptionViewItem hinted = option;
    hinted.font.setHintingPreference(QFont::PreferFullHinting);
    hinted.fontMetrics = QFontMetrics(hinted.font);
    // The wider of the two measures wins, e.g. 118 and 121 pixels gives 121.
    const int needed = qMax(sizeHint(option, index).width(), sizeHint(hinted, index).width());
    // Only the part of the cell inside the viewport counts, so a cell partly scrolled out needs
    // the tooltip sooner.
    const QRect shown = option.rect.intersected(view->viewport()->rect());
    if (needed <= shown.width()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(), shown);
    return true;
}

void Corvella_Renderer::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QIcon icon = iconFor(index, option->widget);
    // A null icon, when that setter was never called, leaves the style's own decoration alone.
    if (!icon.isNull()) {
        option->icon = icon;
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(kRowHeight - 2, kRowHeight - 2);
    }
}
