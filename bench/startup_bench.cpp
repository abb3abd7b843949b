// Start-up of the real program to the sign-in window's first paint, beside a bare
// Qt Widgets window, each started as its own process in this run. A probe preloaded
// into both reports the moment of the first paint and the peak resident memory.
// The program asks a fake account server for the release date, with temp settings
// and a temp data source, so the user's own files are untouched. Without a display
// the bench starts its own Xvfb, so both draw on a real X server.
//
// startup_bench [program]   (default: the program of this build)

#include "benchrow.h"
#include "fakeaccountserver.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <ctime>
#include <optional>

namespace {

constexpr int kRuns = 15;
constexpr double kTimeGoal = 1.5;
constexpr double kMemoryGoal = 2.0;

struct Sample
{
    double ms = 0;
    double mib = 0;
};

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// One start of the program, from just before its process is made to its first paint.
std::optional<Sample> measure(const QString &program, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 startNs = monotonicNs();
    process.start(program, {});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("first-paint: ")) {
            const QList<QByteArray> fields = line.mid(13).split(' ');
            return Sample{double(fields.value(0).toLongLong() - startNs) / 1e6, fields.value(1).toDouble() / 1024.0};
        }
    }
    return std::nullopt;
}

// An Xvfb of its own on a free display; the display's name, or empty.
QString startXvfb(QProcess &xvfb)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        return QString();
    }
    xvfb.start(program,
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(5000) || !xvfb.waitForReadyRead(10000)) {
        return QString();
    }
    return QStringLiteral(":") + QString::fromLatin1(xvfb.readLine().trimmed());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString program = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(CORVELLA_PROGRAM);

    TestEnvironment env;
    FakeAccountServer account;
    account.setHandler([](const QString &request) -> std::optional<FakeAccountServer::Action> {
        if (request == QLatin1String("cmd=version_check")) {
            return FakeAccountServer::Action::reply(QStringLiteral("261201")); // the installed release
        }
        return std::nullopt;
    });
    env.setSetting(QStringLiteral("account/port"), account.port());
    env.setSetting(QStringLiteral("gateway/port"), account.port());

    QProcess xvfb;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty()) {
        const QString display = startXvfb(xvfb);
        if (display.isEmpty()) {
            QTextStream(stderr) << "no display and no Xvfb\n";
            return 1;
        }
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(STARTUP_PROBE));

    // One start of each first, unmeasured, so both find their files in the page cache.
    measure(program, environment);
    measure(QStringLiteral(BARE_WINDOW), environment);
    QList<double> projectMs, projectMib, bareMs, bareMib;
    for (int run = 0; run < kRuns; ++run) {
        const std::optional<Sample> project = measure(program, environment);
        const std::optional<Sample> bare = measure(QStringLiteral(BARE_WINDOW), environment);
        if (!project || !bare) {
            QTextStream(stderr) << "a start did not reach its first paint\n";
            return 1;
        }
        projectMs << project->ms;
        projectMib << project->mib;
        bareMs << bare->ms;
        bareMib << bare->mib;
    }
    BenchRow::print(QStringLiteral("start-up to first paint"), BenchRow::median(projectMs), BenchRow::median(bareMs),
                    QStringLiteral("ms"), kTimeGoal);
    BenchRow::print(QStringLiteral("start-up peak memory"), BenchRow::median(projectMib), BenchRow::median(bareMib),
                    QStringLiteral("MiB"), kMemoryGoal);
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return 0;
}
