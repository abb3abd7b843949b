#pragma once

#include "all_database.h"

#include <QStandardItemModel>

// A tree of two levels under one root, built from a flat item list: an item is a
// top-level node, or a child of the one above it when it begins with a blank (the
// blank is dropped). A child may carry a member's phone, kept behind its node.
class StringTreeModel : public QStandardItemModel
{
    Q_OBJECT

public:
    static constexpr int PhoneRole = Qt::UserRole + 1;

    explicit StringTreeModel(QObject *parent = nullptr);

    void setItems(const QString &root, const QList<All_DataBase::TreeItem> &items);
    void setItems(const QString &root, const QStringList &items);

    QModelIndex rootIndex() const { return index(0, 0); }
};
