#include "fakeresolver.h"

#include <chrono>
#include <thread>

HostLookup::Resolver fakeResolver(const QString &host, int delayMs, bool found)
{
    return [host, delayMs, found](const QString &asked) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        return found && asked == host ? QList<QHostAddress>{QHostAddress::LocalHost} : QList<QHostAddress>();
    };
}
