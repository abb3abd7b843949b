#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The tables and columns of the local database as data/corvdb.sql declares them. The
// program carries that file, so the schema that setup creates is also the one list of
// what the program's statements rely on.
namespace Schema {

struct Table
{
    QString name;
    QStringList columns;
    bool operator==(const Table &other) const = default;
};

// The tables of the schema the program carries, in the order it declares them.
const QList<Table> &tables();
// The tables that the CREATE TABLE statements of sql declare, each with its columns in order.
QList<Table> parse(QStringView sql);

} // namespace Schema
