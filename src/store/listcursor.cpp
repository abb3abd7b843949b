/*
 * Hands out a query's rows in blocks through the stored row reader. The query is dropped once its
 * rows run out or a read fails, and atEnd reports exactly that.
 */
#include "listcursor.h"

#include "trace.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

ListCursor::ListCursor() = default;

ListCursor::ListCursor(std::unique_ptr<QSqlQuery> query, RowReader reader, const QString &errorPrefix)
    : m_query(std::move(query)), m_reader(reader), m_errorPrefix(errorPrefix)
{
}

ListCursor::~ListCursor() = default;
ListCursor::ListCursor(ListCursor &&other) noexcept = default;
ListCursor &ListCursor::operator=(ListCursor &&other) noexcept = default;

QList<QStringList> ListCursor::next(int count)
{
    QList<QStringList> rows;
    // A cursor that is default-made, moved from or already finished reads no rows, so later calls
    // return empty lists.
    while (m_query && rows.size() < count) {
        if (!m_query->next()) {
            if (m_query->lastError().isValid()) {
                Trace::line(m_errorPrefix + m_query->lastError().text());
            }
            // Releasing the statement ends the read, so the connection holds no snapshot open.
            m_query.reset();
            break;
        }
        rows << m_reader(*m_query);
    }
    return rows;
}

QList<QStringList> ListCursor::rest()
{
    // With the largest int as the count, the loop runs until next() finds no further row.
    return next(std::numeric_limits<int>::max());
}
