#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// One customer line of a contact file: "phone,name,group[,e-mail]".
struct ContactLine
{
    QString phone;
    QString name;
    QString group;
    QString email;

    bool operator==(const ContactLine &other) const = default;
};

// The contact file exported from a spreadsheet: comma-separated, one customer a line.
namespace ContactFile {

// UTF-8 (with or without a byte-order mark) when the bytes are valid UTF-8, else
// code page 949; nullopt when they are neither.
std::optional<QString> decode(const QByteArray &bytes);
// The lines of the text without their line ends; a final line end opens no line.
QStringList lines(const QString &text);
// The line's fields, or nullopt with the reason in why when the line cannot be
// imported: fewer than three fields, a number the gateway would refuse, or a
// character the account server reads as structure.
std::optional<ContactLine> parse(const QString &line, QString *why);

} // namespace ContactFile
