#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The message card's rules, free of widgets: the counters, the recipients, the
// name placeholder, the log split and the charge.
namespace MessageRules {

// CP949 bytes of the text with its lines joined by "%n" (empty lines dropped).
int byteCount(const QString &text);
// The pieces the charge multiplies by: 0 for no bytes, else bytes / 81 + 1.
int pieceEstimate(int bytes);

// A message is empty unless it holds a character above U+0020.
bool hasContent(const QString &text);

// Where each number of the receiver field stands: the pieces between commas
// without the blanks around them; blank pieces skipped.
struct Span
{
    qsizetype start;
    qsizetype length;
};
QList<Span> recipientSpans(const QString &field);
// The receiver field's numbers, as recipientSpans finds them.
QStringList recipients(const QString &field);
// A number as the recipient picker handed it over, with the group and name it was
// picked with.
struct Pick
{
    QString number;
    QString group;
    QString name;
};
// For each number, the pick it was made with, wherever it stands among the numbers:
// its k-th occurrence takes its k-th pick (the last one when it occurs more often
// than it was picked). A number that was not picked gets a null group and name.
QList<Pick> pairByNumber(const QList<Pick> &picked, const QStringList &numbers);

// One recipient's text with every "[n]" replaced by the name; nullopt when none can
// be built (the message is placeholders only).
std::optional<QString> personalise(const QString &message, const QString &name);
// The texts of a batch, or what keeps them from being built.
struct Personalised
{
    // One per recipient, when every one can be built.
    QStringList texts;
    // The message is nothing but placeholders.
    bool placeholdersOnly = false;
    // The recipients without a name for the placeholder (a null name or none at their place).
    QList<qsizetype> unnamed;

    bool built() const { return !placeholdersOnly && unnamed.isEmpty(); }
};
// Name i for recipient i.
Personalised personaliseAll(const QString &message, const QStringList &names, qsizetype count);

// The pieces each recipient is charged, in order: for a message with the name
// placeholder, the gateway lines its filled-in text goes out in (each distinct text
// cut once); for any other message, the message's piece estimate.
QList<int> chargedPieces(const QString &message, const QStringList &texts);

// The pieces a text is logged in: the whole text up to 80 bytes, else pieces closed
// at 79 or 80 bytes; never an empty last piece after a full one.
QStringList divide_msg(const QString &text);

// The balance after charging price × recipients × pieces. nullopt when the balance
// or the price is not a non-negative decimal, or when the charge overflows.
std::optional<qint64> balanceAfter(const QString &balance, const QString &price, qint64 recipients, qint64 pieces);

} // namespace MessageRules
