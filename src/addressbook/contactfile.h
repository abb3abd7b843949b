#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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

// The lines of the file without their line ends; a final line end opens no line.
// UTF-8 (with or without a byte-order mark) when the bytes are valid UTF-8, else
// each line on its own in code page 949: a line that does not decode is nullopt,
// so that one stray byte costs only its own line.
QList<std::optional<QString>> lines(const QByteArray &bytes);
// The line's fields, or nullopt with the reason in why when the line cannot be
// imported: fewer than three fields, a number the gateway would refuse, or a
// character the account server reads as structure.
std::optional<ContactLine> parse(const QString &line, QString *why);

} // namespace ContactFile
