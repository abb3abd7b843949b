/*
 * Reads the CREATE TABLE statements of an SQL script into tables with their column names. The text
 * is first split into statements at semicolons outside quotes, with "--" comments dropped. Each
 * table body is then split at commas outside parentheses and quotes. The first word of each part
 * that does not open a table constraint is taken as a column. The script the program carries is
 * parsed once, on the first call of tables(), and kept.
 */
#include "schema.h"

#include <QFile>

namespace {

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// The statements of sql, split at semicolons, with the comments taken out; quoted
// text is kept whole, so a "--" or ";" inside a value stays where it is.
QStringList statements(QStringView sql)
{
    QStringList result;
    QString current;
    // Null while outside quotes; otherwise the character that opened the quoted text, which only
    // the same character closes. A doubled quote, as in 'it''s', closes and at once reopens, so
    // the value still stays whole.
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            current += c;
            if (c == quote) {
                quote = QChar();
            }
        } else if (isQuote(c)) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char('-') && sql.mid(i).startsWith(QLatin1String("--"))) {
            // Stops just before the line break, so the newline is still added to the statement and
            // keeps the words on either side of the comment apart.
            while (i + 1 < sql.size() && sql.at(i + 1) != QLatin1Char('\n')) {
                ++i;
            }
        } else if (c == QLatin1Char(';')) {
            result << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The text after the last semicolon is kept too; a trailing part of only white space becomes a
    // statement that parse() skips, since it does not start with CREATE TABLE.
    result << current;
    return result;
}

// The parts of a table's body between commas that stand outside parentheses and quotes.
QStringList definitions(QStringView body)
{
    QStringList result;
    QString current;
    QChar quote;
    int depth = 0;
    for (const QChar c : body) {
        if (!quote.isNull()) {
            quote = c == quote ? QChar() : quote;
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            result << current.trimmed();
            current.clear();
            // Only a top-level comma is left out of the parts; quote characters and parentheses
            // stay in them.
            continue;
        }
        current += c;
    }
    result << current.trimmed();
    return result;
}

bool isTableConstraint(const QString &word)
{
    static const QStringList keywords{QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                      QStringLiteral("CHECK"), QStringLiteral("FOREIGN")};
    return keywords.contains(word, Qt::CaseInsensitive);
}

} // namespace

namespace Schema {

QList<Table> parse(QStringView sql)
{
    static const QLatin1String create("CREATE TABLE ");
    QList<Table> tables;
    for (const QString &statement : statements(sql)) {
        // simplified() folds each run of white space, newlines included, into one space, so
        // "CREATE\n  TABLE" still matches and each definition's first word ends at a single space.
        const QString text = statement.simplified();
        // The body runs from the first '(' to the last ')', so the parentheses of types and checks
        // stay inside it: "CREATE TABLE t (a INT, b CHAR(3))" gives the name "t" and the body "a
        // INT, b CHAR(3)".
        const qsizetype open = text.indexOf(QLatin1Char('('));
        const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
        if (!text.startsWith(create, Qt::CaseInsensitive) || open < 0 || close < open) {
            continue;
        }
        Table table{text.mid(create.size(), open - create.size()).trimmed(), {}};
        for (const QString &definition : definitions(QStringView(text).mid(open + 1, close - open - 1))) {
            // For "b CHAR(3)" the word is "b"; a part such as "PRIMARY KEY (a)" is left out by
            // isTableConstraint().
            const QString word = definition.section(QLatin1Char(' '), 0, 0);
            if (!word.isEmpty() && !isTableConstraint(word)) {
                table.columns << word;
            }
        }
        tables << table;
    }
    return tables;
}

const QList<Table> &tables()
{
    // Built on the first call and kept for the process; when the resource cannot be opened the
    // list stays empty from then on.
    static const QList<Table> schema = [] {
        QFile file(QStringLiteral(":/corvella/corvdb.sql"));
        return file.open(QIODevice::ReadOnly) ? parse(QString::fromUtf8(file.readAll())) : QList<Table>();
    }();
    return schema;
}

} // namespace Schema
