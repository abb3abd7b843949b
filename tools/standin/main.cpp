// The local stand-in service: the account server, the SMS gateway and the top-up
// page as one small program, so the client can be tried without the real service.
// By default it listens where the client's settings point: the account port
// (which also takes gateway connections), the gateway port when it differs, and
// the port of web/base_url.

#include "accountbook.h"
#include "settings.h"
#include "standinservice.h"
#include "topuppage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QMutex>
#include <QTcpSocket>
#include <QTextStream>
#include <QUrl>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The mutex keeps lines from concurrent callers from interleaving, and Qt::endl flushes each line
// at once.
void print(const QString &text)
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    QTextStream(stdout) << text << Qt::endl;
}

bool isLoopback(const QString &host)
{
    const QHostAddress address(host);
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           (!address.isNull() && address.isLoopback());
}

bool somethingListens(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(1000);
}

// Ends this process with SIGTERM once the process parent has ended, however it ends
// (kill -9 included). False when parent is not, or no longer, this process's parent:
// one that ended before the kernel was asked to watch it would never be noticed.
bool endWithParent(pid_t parent)
{
    return prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && getppid() == parent;
}

// An unset option gives the fallback. A set value must be a whole number from 0 to 65535,
// otherwise the result is nullopt. For example, "70000" or "abc" both give nullopt.
std::optional<quint16> portOption(const QCommandLineParser &parser, const QCommandLineOption &option, quint16 fallback)
{
    if (!parser.isSet(option)) {
        return fallback;
    }
    bool ok = false;
    const uint port = parser.value(option).toUInt(&ok);
    return ok && port <= 0xFFFF ? std::optional<quint16>(quint16(port)) : std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Corvella stand-in account server, SMS gateway and top-up page"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("one port for both servers"),
                                  QStringLiteral("port"));
    const QCommandLineOption accountPort(QStringLiteral("account-port"), QStringLiteral("account server port"),
                                         QStringLiteral("port"));
    const QCommandLineOption gatewayPort(QStringLiteral("gateway-port"), QStringLiteral("gateway port"),
                                         QStringLiteral("port"));
    const QCommandLineOption webPort(QStringLiteral("web-port"), QStringLiteral("top-up page port"),
                                     QStringLiteral("port"));
    const QCommandLineOption noWeb(QStringLiteral("no-web"), QStringLiteral("serve no top-up page"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("the file that keeps the accounts"),
                                  QStringLiteral("file"), AccountBook::defaultFilePath());
    const QCommandLineOption needed(
        QStringLiteral("needed"),
        QStringLiteral("only tell, by exit status 0, that the client's account server is this machine and "
                       "nothing listens on its port; when something does, print its address"));
    const QCommandLineOption parent(QStringLiteral("parent"),
                                    QStringLiteral("end when the process that started this one, pid, ends"),
                                    QStringLiteral("pid"));
    parser.addOptions({port, accountPort, gatewayPort, webPort, noWeb, data, needed, parent});
    parser.process(app);

    // Exits 0 only when the client's account host is this machine and its port is free. It exits 1
    // otherwise, printing the address when the port is taken.
    if (parser.isSet(needed)) {
        if (!isLoopback(Settings::accountHost())) {
            return 1;
        }
        if (somethingListens(Settings::accountPort())) {
            print(QStringLiteral("127.0.0.1:%1").arg(Settings::accountPort()));
            return 1;
        }
        return 0;
    }
    if (parser.isSet(parent)) {
        bool ok = false;
        const pid_t parentPid = parser.value(parent).toInt(&ok);
        // A value that is not a number, or is 1 or below, is refused before any watching starts.
        if (!ok || parentPid <= 1) {
            print(QStringLiteral("--parent needs the process ID of the process that starts the stand-in"));
            return 2;
        }
        if (!endWithParent(parentPid)) {
            print(QStringLiteral("the process that started the stand-in (%1) has ended already").arg(parentPid));
            return 1;
        }
    }

    // With no options, the account server takes the client's account port and the gateway takes
    // the client's gateway port. With --port 5000 both take 5000 unless --account-port or
    // --gateway-port overrides one. An invalid --port still yields basePort 0, but the check below
    // stops the program.
    const std::optional<quint16> shared = portOption(parser, port, Settings::accountPort());
    const quint16 basePort = shared.value_or(0);
    const std::optional<quint16> account = portOption(parser, accountPort, basePort);
    const std::optional<quint16> gateway =
        portOption(parser, gatewayPort, parser.isSet(port) ? basePort : Settings::gatewayPort());
    // The web default is the port of the client's base URL, or 80 when the URL names none.
    const std::optional<quint16> web = portOption(parser, webPort, quint16(QUrl(Settings::webBaseUrl()).port(80)));
    if (!shared || !account || !gateway || !web) {
        print(QStringLiteral("a port must be a number from 0 to 65535"));
        return 2;
    }

    StandinService::Options options;
    // One listener serves both servers when they share a port (the client's default).
    options.servicePorts = {*account};
    // Equal ports give one listener, which tells gateway connections from account connections by
    // their first bytes.
    if (*gateway != *account) {
        options.servicePorts << *gateway;
    }
    // No top-up page is served when --no-web is given, or when no --web-port is given and the base
    // URL's host is not this machine.
    if (parser.isSet(noWeb) || (!parser.isSet(webPort) && !isLoopback(QUrl(Settings::webBaseUrl()).host()))) {
        options.webPort.reset();
    } else {
        options.webPort = *web;
    }
    options.dataFile = parser.value(data);
    options.log = print;
    StandinService service(options);
    // Every port asked for is listed, since it is not known which one failed.
    if (!service.startListening()) {
        QStringList asked;
        for (quint16 p : options.servicePorts) {
            asked << QString::number(p);
        }
        print(QStringLiteral("cannot listen on 127.0.0.1 port %1").arg(asked.join(QStringLiteral(", "))));
        return 1;
    }
    // Printed from the ports the service reports. With a single listener the gateway shows the
    // same port as the account server.
    const QList<quint16> ports = service.servicePorts();
    print(QStringLiteral("account server 127.0.0.1:%1, gateway 127.0.0.1:%2")
              .arg(ports[0])
              .arg(ports.value(1, ports[0])));
    if (service.webPort() != 0) {
        print(QStringLiteral("top-up page http://127.0.0.1:%1%2?userid=demo")
                  .arg(service.webPort())
                  .arg(TopUpPage::pagePath()));
    }
    // These are the demo credentials of a freshly created book; an existing data file may hold
    // changed ones.
    const Account demo = AccountBook::demoAccount();
    print(QStringLiteral("demo account as first created: ID %1, password %2; accounts kept in %3")
              .arg(demo.id, demo.passwd, options.dataFile));
    print(QStringLiteral("stand-in ready"));
    return QCoreApplication::exec();
}
