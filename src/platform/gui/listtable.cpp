#include "listtable.h"

#include "fonts.h"

#include <QHeaderView>
#include <QTableView>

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
