#include "hostconnect.h"

#include "bytesource.h"

#include <QDeadlineTimer>
#include <QHostInfo>
#include <QTcpSocket>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

QList<QHostAddress> systemResolver(const QString &host)
{
    const QHostInfo info = QHostInfo::fromName(host);
    return info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>();
}

std::mutex resolverMutex;
HostLookup::Resolver currentResolver = systemResolver;

HostLookup::Resolver resolver()
{
    const std::lock_guard lock(resolverMutex);
    return currentResolver;
}

// What a lookup thread hands back; shared, since a caller that gave up leaves
// the thread to finish on its own.
struct PendingLookup
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QList<QHostAddress> addresses;
};

// The resolver blocks for as long as it likes, so it runs on a thread of its own
// and the caller waits only until the deadline. nullopt when the time ran out.
std::optional<QList<QHostAddress>> lookUp(const QString &host, const QDeadlineTimer &deadline)
{
    QHostAddress literal;
    if (literal.setAddress(host)) {
        return QList<QHostAddress>{literal};
    }
    auto pending = std::make_shared<PendingLookup>();
    std::thread([pending, lookup = resolver(), host] {
        QList<QHostAddress> addresses = lookup(host);
        const std::lock_guard lock(pending->mutex);
        pending->addresses = std::move(addresses);
        pending->finished = true;
        pending->done.notify_all();
    }).detach();

    std::unique_lock lock(pending->mutex);
    const auto finished = [&pending] { return pending->finished; };
    if (deadline.isForever()) {
        pending->done.wait(lock, finished);
    } else if (!pending->done.wait_for(lock, std::chrono::milliseconds(waitMs(deadline)), finished)) {
        return std::nullopt;
    }
    return pending->addresses;
}

} // namespace

namespace HostLookup {

void setResolver(Resolver resolver)
{
    const std::lock_guard lock(resolverMutex);
    currentResolver = resolver ? std::move(resolver) : systemResolver;
}

} // namespace HostLookup

QString connectWithin(QTcpSocket &socket, const QString &host, quint16 port, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const std::optional<QList<QHostAddress>> addresses = lookUp(host, deadline);
    if (!addresses) {
        return QStringLiteral("the name lookup timed out");
    }
    if (addresses->isEmpty()) {
        return QStringLiteral("host not found");
    }
    QString why;
    for (const QHostAddress &address : *addresses) {
        socket.connectToHost(address, port);
        if (socket.waitForConnected(waitMs(deadline))) {
            return {};
        }
        why = socket.errorString();
        socket.abort();
        if (deadline.hasExpired()) {
            break;
        }
    }
    return why;
}
