#include "contactfile.h"

#include "codec.h"
#include "socket_client.h"
#include "socket_client_log.h"

#include <QStringDecoder>
#include <QStringList>

namespace {

const QString kNoEmail = QStringLiteral("없음");

// Cut at line feeds, each piece without the carriage return before its feed; a
// final line end opens no line. Also on code page 949 bytes: neither LF nor CR is
// ever part of a double-byte character.
template <typename Text>
QList<Text> splitLines(const Text &text)
{
    QList<Text> result = text.split('\n');
    if (!result.isEmpty() && result.last().isEmpty()) {
        result.removeLast();
    }
    for (Text &line : result) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    return result;
}

} // namespace

namespace ContactFile {

QList<std::optional<QString>> lines(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    QList<std::optional<QString>> result;
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF))) {
            text.remove(0, 1);
        }
        for (const QString &line : splitLines(text)) {
            result.append(line);
        }
        return result;
    }
    for (const QByteArray &line : splitLines(bytes)) {
        result.append(Codec::fromCp949(line));
    }
    return result;
}

std::optional<ContactLine> parse(const QString &line, QString *why)
{
    // The first three non-empty pieces; the e-mail is the rest of the line after them.
    QStringList fields;
    qsizetype pos = 0;
    while (fields.size() < 3 && pos < line.size()) {
        qsizetype comma = line.indexOf(QLatin1Char(','), pos);
        if (comma < 0) {
            comma = line.size();
        }
        if (comma > pos) {
            fields << line.mid(pos, comma - pos);
        }
        pos = comma + 1;
    }
    if (fields.size() < 3) {
        *why = QStringLiteral("필드 부족");
        return std::nullopt;
    }
    ContactLine contact{fields[0].trimmed(), fields[1], fields[2], QString()};
    QString rest = pos < line.size() ? line.mid(pos) : QString();
    qsizetype lead = 0;
    while (lead < rest.size() && (rest[lead] == u',' || rest[lead].isSpace())) {
        ++lead;
    }
    rest.remove(0, lead);
    while (!rest.isEmpty() && rest.back().isSpace()) {
        rest.chop(1);
    }
    contact.email = rest.isEmpty() ? kNoEmail : rest;
    // A number the gateway refuses could never be sent to.
    if (!Socket_Client::isValidReceiver(contact.phone)) {
        *why = QStringLiteral("전화번호 오류");
        return std::nullopt;
    }
    for (const QString &value : {contact.name, contact.group, contact.email}) {
        if (!Socket_Client_log::isSendable(value)) {
            *why = QStringLiteral("사용할 수 없는 문자");
            return std::nullopt;
        }
    }
    return contact;
}

} // namespace ContactFile
