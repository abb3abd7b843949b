/*
 * Decodes one gateway line as CP949 and accepts it only when it begins "cmd=SMS_SINGLE&code=",
 * followed by one of the five listed two-character codes and then '&'. The line is logged, with
 * password messages hidden, and accept returns 0 for an accepted line and -1 for a refused one. A
 * line that fails to decode counts as empty text and is refused.
 */
#include "gatewaydesk.h"

#include "codec.h"

#include <QStringList>

qint32 GatewayDesk::accept(const QByteArray &line)
{
    const QString text = Codec::fromCp949(line).value_or(QString());
    static const QStringList codes = {QStringLiteral("11"), QStringLiteral("16"), QStringLiteral("17"),
                                      QStringLiteral("18"), QStringLiteral("19")};
    const QString head = QStringLiteral("cmd=SMS_SINGLE&code=");
    const bool known = text.startsWith(head) && codes.contains(text.mid(head.size(), 2)) &&
                       text.mid(head.size() + 2, 1) == QLatin1String("&");
    // The password-by-SMS line carries the member's password.
    const bool secret = text.contains(QStringLiteral("비밀번호는 ["));
    m_log(QStringLiteral("gateway: ") + (secret ? QStringLiteral("(a password message, not shown)") : text) +
          (known ? QString() : QStringLiteral("  -> refused")));
    return known ? 0 : -1;
}
