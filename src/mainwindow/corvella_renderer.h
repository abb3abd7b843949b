#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

// Draws a node of a string tree (group tree, emoticon tree) with the default look
// and one of three icons: leaf for a node without children, open for an expanded
// node, closed otherwise. Rows are 16 pixels high. A node's text that the view
// cannot show whole is elided, and resting the pointer on it shows the whole text.
class Corvella_Renderer : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit Corvella_Renderer(QObject *parent = nullptr);

    // A renderer with the program's three icons: qv_icon01 closed, qv_icon03 open, qv_icon02 leaf.
    static Corvella_Renderer *withTreeIcons(QObject *parent);

    void setClosedIcon(const QIcon &icon) { m_closed = icon; }
    void setOpenIcon(const QIcon &icon) { m_open = icon; }
    void setLeafIcon(const QIcon &icon) { m_leaf = icon; }

    // The icon the node gets in the given view.
    QIcon iconFor(const QModelIndex &index, const QWidget *view) const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QIcon m_closed;
    QIcon m_open;
    QIcon m_leaf;
};
