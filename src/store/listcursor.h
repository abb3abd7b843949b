#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QSqlQuery;

// A list read in blocks: the selection stays open on its connection and each block
// reads only the rows asked for, so a long list costs what is shown, not what is
// stored. The statement is released at the end of the rows or with the cursor.
class ListCursor
{
public:
    // Turns the query's current row into the list row's cells.
    using RowReader = QStringList (*)(const QSqlQuery &query);

    // A cursor at its end: no rows.
    ListCursor();
    // query: executed, positioned before its first row; errorPrefix starts the trace line of a failed read.
    ListCursor(std::unique_ptr<QSqlQuery> query, RowReader reader, const QString &errorPrefix);
    ~ListCursor();
    ListCursor(ListCursor &&other) noexcept;
    ListCursor &operator=(ListCursor &&other) noexcept;

    bool atEnd() const { return !m_query; }
    // Up to count further rows, fewer at the end. A read that fails ends the list (traced).
    QList<QStringList> next(int count);
    // Every row not read yet.
    QList<QStringList> rest();

private:
    std::unique_ptr<QSqlQuery> m_query;
    RowReader m_reader = nullptr;
    QString m_errorPrefix;
};
