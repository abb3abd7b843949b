#include "trace.h"

#include <QStringList>

#include <cstdio>

namespace {

void write(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

bool isSecretKey(QStringView key)
{
    // Registration and change carry the hint question under "passwd_hint".
    static const QStringList secretKeys = {QStringLiteral("passwd"), QStringLiteral("resident_num"),
                                           QStringLiteral("jumin"),  QStringLiteral("answer"),
                                           QStringLiteral("hint"),   QStringLiteral("passwd_hint")};
    return secretKeys.contains(key);
}

} // namespace

namespace Trace {

void line(const QString &text)
{
    write(stdout, text);
}

void error(const QString &text)
{
    write(stderr, text);
}

QString maskRequest(const QString &request)
{
    QStringList pairs = request.split(QLatin1Char('&'));
    for (QString &pair : pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0 && isSecretKey(QStringView(pair).left(eq))) {
            pair = pair.left(eq + 1) + QStringLiteral("****");
        }
    }
    return pairs.join(QLatin1Char('&'));
}

} // namespace Trace
