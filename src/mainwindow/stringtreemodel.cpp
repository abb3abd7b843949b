/*
 * Each setItems call clears the model and rebuilds the whole tree.
 */
#include "stringtreemodel.h"

StringTreeModel::StringTreeModel(QObject *parent) : QStandardItemModel(parent)
{
}

void StringTreeModel::setItems(const QString &root, const QList<All_DataBase::TreeItem> &items)
{
    clear();
    auto *rootItem = new QStandardItem(root);
    rootItem->setEditable(false);
    QStandardItem *parent = nullptr;
    for (const All_DataBase::TreeItem &item : items) {
        // A blank-led item before any top-level item has no parent yet. It becomes top-level, with
        // its blank dropped and no phone, and later children attach to it.
        const bool child = item.text.startsWith(QLatin1Char(' '));
        auto *node = new QStandardItem(child ? item.text.mid(1) : item.text);
        node->setEditable(false);
        if (child && parent) {
            node->setData(item.phone, PhoneRole);
            parent->appendRow(node);
        } else {
            rootItem->appendRow(node);
            parent = node;
        }
    }
    appendRow(rootItem);
}

void StringTreeModel::setItems(const QString &root, const QStringList &items)
{
    QList<All_DataBase::TreeItem> plain;
    // Plain texts carry empty phones.
    plain.reserve(items.size());
    for (const QString &text : items) {
        plain << All_DataBase::TreeItem{text, QString()};
    }
    setItems(root, plain);
}
