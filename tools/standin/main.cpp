// The local stand-in service: the fake account server and the fake gateway as one
// program, with one demo subscriber, so the client can be tried without the real
// service. Point the client's settings at the two ports it prints.

#include "codec.h"
#include "fakeaccountserver.h"
#include "fakegateway.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QMutex>
#include <QTextStream>
#include <QTimer>
#include <QHash>

#include <cstdio>

namespace {

struct Subscriber
{
    QString id = QStringLiteral("demo");
    QString password = QStringLiteral("demo1234");
    QString phone = QStringLiteral("0111234567");
    QString name = QStringLiteral("홍길동");
    QString email = QStringLiteral("demo@example.com");
    qint64 balance = 10000;
    QString price = QStringLiteral("20");
};

void print(const QString &text)
{
    QTextStream(stdout) << text << Qt::endl;
}

// The request's keys and values; the account server reads "&" and "=" as structure.
QHash<QString, QString> fields(const QString &request)
{
    QHash<QString, QString> values;
    for (const QString &pair : request.split(QLatin1Char('&'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        values.insert(pair.left(eq), eq < 0 ? QString() : pair.mid(eq + 1));
    }
    return values;
}

class AccountService
{
public:
    std::optional<FakeAccountServer::Action> answer(const QString &request)
    {
        QMutexLocker lock(&m_mutex);
        const QHash<QString, QString> q = fields(request);
        const QString cmd = q.value(QStringLiteral("cmd"));
        print(QStringLiteral("account: ") + cmd);
        using Action = FakeAccountServer::Action;
        if (cmd == QLatin1String("version_check")) {
            return Action::reply(QStringLiteral("000101"));
        }
        if (cmd == QLatin1String("member_login")) {
            if (q.value(QStringLiteral("id")).trimmed() != m_demo.id ||
                q.value(QStringLiteral("passwd")) != m_demo.password) {
                return Action::reply(QStringLiteral("no"));
            }
            const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return Action::reply(QStringList{QStringLiteral("yes"), m_demo.phone, QStringLiteral("-"), m_demo.name,
                                             m_demo.email, QString::number(m_demo.balance), QStringLiteral("-"), now,
                                             m_demo.price}
                                     .join(QLatin1Char('&')));
        }
        if (cmd == QLatin1String("charge")) {
            return Action::reply(QString::number(m_demo.balance));
        }
        if (cmd == QLatin1String("price")) {
            return Action::reply(m_demo.price);
        }
        if (cmd == QLatin1String("update_charge")) {
            m_demo.balance = q.value(QStringLiteral("charge")).toLongLong();
            print(QStringLiteral("account: balance now %1").arg(m_demo.balance));
            return Action::closeWithoutReply();
        }
        if (cmd == QLatin1String("exit")) {
            return Action::closeWithoutReply();
        }
        if (cmd == QLatin1String("notice")) {
            return Action::reply(QStringLiteral("Corvella 스탠드인 서비스입니다.&실제 문자는 발송되지 않습니다."));
        }
        if (cmd == QLatin1String("member_id")) {
            return Action::reply(q.value(QStringLiteral("id")) == m_demo.id ? QStringLiteral("y")
                                                                                       : QStringLiteral("n"));
        }
        if (cmd == QLatin1String("check_regi_date")) {
            return Action::reply(QStringLiteral("nnnnn"));
        }
        // Every write-through change is accepted; the downloads have nothing newer.
        return Action::reply(cmd.endsWith(QLatin1String("_down")) || cmd.endsWith(QLatin1String("_date"))
                                 ? QString()
                                 : QStringLiteral("y"));
    }

    const Subscriber &demo() const { return m_demo; }

private:
    QMutex m_mutex;
    Subscriber m_demo;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Corvella stand-in account server and SMS gateway"));
    parser.addHelpOption();
    const QCommandLineOption accountPort(QStringLiteral("account-port"), QStringLiteral("account server port"),
                                         QStringLiteral("port"), QStringLiteral("4000"));
    const QCommandLineOption gatewayPort(QStringLiteral("gateway-port"), QStringLiteral("gateway port"),
                                         QStringLiteral("port"), QStringLiteral("4001"));
    parser.addOptions({accountPort, gatewayPort});
    parser.process(app);

    AccountService service;
    FakeAccountServer account(quint16(parser.value(accountPort).toUInt()));
    account.setHandler([&service](const QString &request) { return service.answer(request); });
    FakeGateway gateway(quint16(parser.value(gatewayPort).toUInt()));
    if (account.port() == 0 || gateway.port() == 0) {
        print(QStringLiteral("cannot listen on the given ports"));
        return 1;
    }
    const Subscriber &demo = service.demo();
    print(QStringLiteral("account server 127.0.0.1:%1, gateway 127.0.0.1:%2").arg(account.port()).arg(gateway.port()));
    print(QStringLiteral("demo subscriber: ID %1, password %2, number %3, balance %4, price %5")
              .arg(demo.id, demo.password, demo.phone)
              .arg(demo.balance)
              .arg(demo.price));

    // Show each message piece as the gateway received it.
    qsizetype shown = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&gateway, &shown] {
        const QList<QByteArray> lines = gateway.lines();
        for (; shown < lines.size(); ++shown) {
            print(QStringLiteral("gateway: ") + Codec::fromCp949(lines[shown]).value_or(QStringLiteral("<not CP949>")));
        }
    });
    poll.start(300);
    return QCoreApplication::exec();
}
