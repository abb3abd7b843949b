#include "stringtreeview.h"

#include "corvella_renderer.h"
#include "stringtreemodel.h"

#include <QHeaderView>

StringTreeView::StringTreeView(const QString &name, QAbstractItemModel *model, QWidget *parent) : QTreeView(parent)
{
    setObjectName(name);
    setModel(model);
    setHeaderHidden(true);
    setItemDelegate(Corvella_Renderer::withTreeIcons(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIndentation(14);
    // The icon follows expansion, so the row is drawn again when it changes.
    connect(this, &QTreeView::expanded, viewport(), qOverload<>(&QWidget::update));
    connect(this, &QTreeView::collapsed, viewport(), qOverload<>(&QWidget::update));
}

void StringTreeView::updateGeometries()
{
    QTreeView::updateGeometries();
    // A hidden header never stretches its column to the view: the column would keep its
    // default width, past the edge of a narrow tree.
    if (header()->count() > 0) {
        header()->resizeSection(0, viewport()->width());
    }
}

StringTreeView::Node StringTreeView::selectedNode() const
{
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !selectionModel()->isSelected(index)) {
        return Node::None;
    }
    if (!index.parent().isValid()) {
        return Node::Root;
    }
    if (!index.parent().parent().isValid()) {
        return Node::Group;
    }
    return selectedPhone().isEmpty() ? Node::Placeholder : Node::Member;
}

QString StringTreeView::selectedPhone() const
{
    return currentIndex().data(StringTreeModel::PhoneRole).toString();
}
