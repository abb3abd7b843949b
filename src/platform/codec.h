#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// The two text encodings of the wire: code page 949 (gateway lines, byte counts,
// the contact file) and the account server's modified UTF-8.
namespace Codec {

// A character that CP949 lacks is written as one "?".
QByteArray toCp949(const QString &text);
// Bytes of a text; a character CP949 lacks counts as its "?".
int cp949Length(const QString &text);
// Bytes of the character at position i of the text (a surrogate pair is one
// character); i moves past it.
int cp949LengthAt(QStringView text, qsizetype &i);
std::optional<QString> fromCp949(const QByteArray &bytes);

// Each UTF-16 code unit encoded alone: NUL as C0 80, surrogates as 3 bytes each.
QByteArray toModifiedUtf8(const QString &text);
// nullopt when the bytes are not well-formed modified UTF-8.
std::optional<QString> fromModifiedUtf8(const QByteArray &bytes);

} // namespace Codec
