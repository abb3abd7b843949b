#pragma once

#include <QTreeView>

class QAbstractItemModel;

// A read-only, headerless view of a StringTreeModel, drawn by Corvella_Renderer with
// the program's tree icons. Its one column ends at the view's edge, so a node too long
// for the view is elided there (the whole text comes as a tooltip), never cut. It also
// says what kind of node is selected, reading the model's levels as the root, a group
// and its members.
class StringTreeView : public QTreeView
{
    Q_OBJECT

public:
    // A member node without a phone is the placeholder of an empty group.
    enum class Node { None, Root, Group, Member, Placeholder };

    StringTreeView(const QString &name, QAbstractItemModel *model, QWidget *parent = nullptr);

    // None unless the current node is also selected.
    Node selectedNode() const;
    // The phone behind the current node; empty for any node but a member.
    QString selectedPhone() const;

protected:
    void updateGeometries() override;
};
