/*
 * Builds host lookups whose delay and outcome the test controls, and a shared set of data-driven
 * rows for testing how a wire client resolves its host.
 */
#include "fakeresolver.h"

#include <QtTest>

#include <chrono>
#include <thread>

HostLookup::Resolver fakeResolver(const QString &host, int delayMs, bool found)
{
    return [host, delayMs, found](const QString &asked) {
        // The sleep runs on the calling thread, so the 4000 ms row outlasts a connect time-out of
        // under four seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        return found && asked == host ? QList<QHostAddress>{QHostAddress::LocalHost} : QList<QHostAddress>();
    };
}

void addLookupRows(const QString &host)
{
    QTest::addColumn<HostLookup::Resolver>("resolver");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("connects");
    QTest::newRow("name found at once") << fakeResolver(host, 0, true) << host << true;
    QTest::newRow("lookup stalls past the time-out") << fakeResolver(host, 4000, true) << host << false;
    QTest::newRow("name not found") << fakeResolver(host, 0, false) << host << false;
    // An empty Resolver goes with the row that uses the system's own lookup of localhost.
    QTest::newRow("system resolver") << HostLookup::Resolver() << QStringLiteral("localhost") << true;
}
