/*
 * Holds the send card's rules as plain functions over strings, with no widget state. Byte counting
 * feeds the piece estimate, and that estimate, or the gateway client's line count for name-filled
 * texts, gives each recipient's charged pieces. The receiver field is split into numbers, which
 * are matched back to the picks they came from so each recipient gets a group and a name for the
 * "[n]" placeholder. balanceAfter multiplies price, recipients and pieces with overflow checks.
 */
#include "messagerules.h"

#include "codec.h"
#include "piecesplit.h"
#include "socket_client.h"
#include "trace.h"

#include <QHash>
#include <QRegularExpression>
#include <QtNumeric>

#include <algorithm>

namespace {

const QString kPlaceholder = QStringLiteral("[n]");

// toLongLong alone accepts a sign ("-5" parses), which the anchored digits-only pattern rejects;
// the pattern alone accepts digit runs too long for qint64, which toLongLong rejects. An empty
// string fails both.
std::optional<qint64> nonNegative(const QString &text)
{
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || !digits.match(text).hasMatch()) {
        return std::nullopt;
    }
    return value;
}

// Placeholders alone carry no message.
bool placeholdersOnly(const QString &message)
{
    // "[n][n]" gives true; "" gives false because it holds no placeholder.
    return message.contains(kPlaceholder) && QString(message).remove(kPlaceholder).isEmpty();
}

} // namespace

namespace MessageRules {

// CRLF is folded first so it counts as one break, not two; then lone CR and the Unicode
// separators. With empty lines dropped, "a\n\nb" is measured as "a%nb".
int byteCount(const QString &text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar separator : {QChar(u'\r'), QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator)}) {
        lines.replace(separator, QLatin1Char('\n'));
    }
    return Codec::cp949Length(lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QStringLiteral("%n")));
}

// 80 bytes gives 0 + 1 = 1 piece, 81 bytes gives 2, and 162 bytes gives 3.
int pieceEstimate(int bytes)
{
    // 81, not 80: the estimate the service has always charged by.
    return bytes == 0 ? 0 : bytes / 81 + 1;
}

// Spaces, tabs, line breaks and control characters do not count, so an empty or all-blank text
// gives false.
bool hasContent(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() > 0x20; });
}

// The loop runs while pieceStart <= size so the piece after the last comma is also examined. "a,
// b," gives {0,1} and {3,1}; an empty field gives no spans.
QList<Span> recipientSpans(const QString &field)
{
    QList<Span> spans;
    qsizetype pieceStart = 0;
    while (pieceStart <= field.size()) {
        qsizetype end = field.indexOf(QLatin1Char(','), pieceStart);
        if (end < 0) {
            end = field.size();
        }
        qsizetype start = pieceStart;
        while (start < end && field.at(start).isSpace()) {
            ++start;
        }
        qsizetype last = end;
        while (last > start && field.at(last - 1).isSpace()) {
            --last;
        }
        if (last > start) {
            spans << Span{start, last - start};
        }
        pieceStart = end + 1;
    }
    return spans;
}

QStringList recipients(const QString &field)
{
    QStringList numbers;
    for (const Span &span : recipientSpans(field)) {
        numbers << field.mid(span.start, span.length);
    }
    return numbers;
}

// The pointers point into picked, which outlives this call. seen counts each number's occurrences,
// and min keeps using the last pick: picked as A then B, a number occurring three times gets A, B,
// B.
QList<Pick> pairByNumber(const QList<Pick> &picked, const QStringList &numbers)
{
    QHash<QString, QList<const Pick *>> picksOf;
    for (const Pick &pick : picked) {
        picksOf[pick.number] << &pick;
    }
    QHash<QString, qsizetype> seen;
    QList<Pick> paired;
    paired.reserve(numbers.size());
    for (const QString &number : numbers) {
        const QList<const Pick *> picks = picksOf.value(number);
        if (picks.isEmpty()) {
            paired.append({number, QString(), QString()});
            continue;
        }
        const Pick *pick = picks.at(std::min(seen[number]++, picks.size() - 1));
        paired.append({number, pick->group, pick->name});
    }
    return paired;
}

// A message without "[n]" comes back unchanged, even for a null name.
std::optional<QString> personalise(const QString &message, const QString &name)
{
    if (!message.contains(kPlaceholder)) {
        return message;
    }
    if (placeholdersOnly(message)) {
        return std::nullopt;
    }
    // Every placeholder takes the name, so nothing the subscriber wrote is dropped or moved.
    return QString(message).replace(kPlaceholder, name);
}

// Once one recipient lacks a name, no more texts are built, but the scan goes on so every unnamed
// index is collected. names.value(i) is null past the end of names, so missing names count as
// unnamed. personalise cannot return nullopt below, because placeholders-only returned above.
Personalised personaliseAll(const QString &message, const QStringList &names, qsizetype count)
{
    Personalised result;
    // The message is at fault whoever it goes to.
    if (placeholdersOnly(message)) {
        result.placeholdersOnly = true;
        return result;
    }
    const bool withName = message.contains(kPlaceholder);
    for (qsizetype i = 0; i < count; ++i) {
        if (withName && names.value(i).isNull()) {
            result.unnamed << i;
        } else if (result.unnamed.isEmpty()) {
            result.texts << *personalise(message, names.value(i));
        }
    }
    if (!result.unnamed.isEmpty()) {
        result.texts.clear();
    }
    return result;
}

// Without the placeholder the texts only give the count, and each is charged the message's own
// estimate. With it, each distinct text is measured once through the known cache.
QList<int> chargedPieces(const QString &message, const QStringList &texts)
{
    if (!message.contains(kPlaceholder)) {
        return QList<int>(texts.size(), pieceEstimate(byteCount(message)));
    }
    QHash<QString, int> known;
    QList<int> counts;
    counts.reserve(texts.size());
    for (const QString &text : texts) {
        auto it = known.constFind(text);
        if (it == known.constEnd()) {
            it = known.insert(text, int(Socket_Client::lineCount(text)));
        }
        counts << *it;
    }
    return counts;
}

// The byte counts are traced only when the text was cut, and only for pieces of 79 bytes or more.
QStringList divide_msg(const QString &text)
{
    const QStringList pieces = cutIntoPieces(text);
    if (pieces.size() > 1) {
        for (const QString &piece : pieces) {
            // Only a piece closed at a cut holds 79 or 80 bytes; the remainder is shorter.
            const int bytes = Codec::cp949Length(piece);
            if (bytes >= 79) {
                Trace::line(QStringLiteral("카운트:") + QString::number(bytes));
            }
        }
    }
    return pieces;
}

// The charge is multiplied in two steps, each checked for overflow, and negative counts are
// refused. The result may be negative: balance "1000", price "20", 3 recipients and 2 pieces give
// 880, while price "200" gives -200.
std::optional<qint64> balanceAfter(const QString &balance, const QString &price, qint64 recipients, qint64 pieces)
{
    const std::optional<qint64> have = nonNegative(balance);
    const std::optional<qint64> unit = nonNegative(price);
    qint64 perRecipient = 0;
    qint64 charge = 0;
    if (!have || !unit || recipients < 0 || pieces < 0 || qMulOverflow(*unit, recipients, &perRecipient) ||
        qMulOverflow(perRecipient, pieces, &charge)) {
        return std::nullopt;
    }
    return *have - charge;
}

} // namespace MessageRules
