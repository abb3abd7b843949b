#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The gateway's side of one message line: logs it and answers the 4-byte reply
// value, 0 for a line it accepts (a known carrier code), -1 otherwise. Nothing is
// really sent anywhere.
class GatewayDesk
{
public:
    using Log = std::function<void(const QString &line)>;

    explicit GatewayDesk(Log log) : m_log(std::move(log)) {}

    qint32 accept(const QByteArray &line);

private:
    Log m_log;
};
