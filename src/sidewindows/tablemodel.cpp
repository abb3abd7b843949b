/*
 * Converts between User records and the three text cells of the checkable table (group, name,
 * phone). It also derives the lists the picker needs from the current rows and ticks.
 */
#include "tablemodel.h"

#include <QSet>

TableModel::TableModel(QObject *parent)
    : CheckableTableModel({QStringLiteral("소속그룹"), QStringLiteral("이 름"), QStringLiteral("전화번호")}, true,
                          parent)
{
}

User TableModel::user(const Row &row)
{
    // A missing cell reads as an empty string, so a short row still yields a User.
    return User(row.cells.value(0), row.cells.value(1), row.cells.value(2));
}

void TableModel::changeTable(const QList<User> &rows)
{
    QList<QStringList> cells;
    cells.reserve(rows.size());
    for (const User &row : rows) {
        cells << QStringList{row.getClubname(), row.getUsername(), row.getPhone()};
    }
    setRows(cells);
}

QList<User> TableModel::getUserInfo(const QList<User> &nodeRows) const
{
    QSet<QString> phones;
    for (const User &row : nodeRows) {
        phones.insert(row.getPhone());
    }
    QList<User> kept;
    for (const Row &row : rows()) {
        const User current = user(row);
        // For example, with nodeRows holding the phone "011-2", a row ("", A, 011-3) goes because
        // its group is empty, and a row (Club, B, 011-2) goes because it shares the phone.
        if (!current.getClubname().isEmpty() && !phones.contains(current.getPhone())) {
            kept << current;
        }
    }
    return kept;
}

QList<User> TableModel::getDeleteUser() const
{
    QList<User> kept;
    for (const Row &row : rows()) {
        if (!row.ticked) {
            kept << user(row);
        }
    }
    return kept;
}

QList<User> TableModel::getTele_Number() const
{
    QList<User> numbers;
    for (const Row &row : rows()) {
        const User current = user(row);
        const QString phone = current.getPhone();
        // left(3) + mid(4) skips the fourth character, so "011-1234567" becomes "0111234567".
        numbers << User(current.getClubname(), current.getUsername(), phone.left(3) + phone.mid(4));
    }
    return numbers;
}

QList<User> TableModel::users() const
{
    QList<User> all;
    for (const Row &row : rows()) {
        all << user(row);
    }
    return all;
}
