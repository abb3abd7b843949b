#include "hostconnect.h"

#include "bytesource.h"
#include "requestwait.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QHostInfo>
#include <QPair>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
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

// What a lookup thread hands back; shared, since a caller that gave up leaves
// the thread to finish on its own, and later callers may wait on it too.
struct PendingLookup
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QList<QHostAddress> addresses;
};

struct Lookups
{
    std::mutex mutex;
    HostLookup::Resolver resolver = systemResolver;
    // Told apart so that a lookup begun by one resolver is never shared with a request
    // made after another took its place.
    quint64 generation = 0;
    // The lookups under way, one per host name (and resolver): a request for a name
    // whose lookup is still running waits on that one, so a resolver that hangs holds
    // at most one thread per name, however many requests time out meanwhile.
    QHash<QPair<quint64, QString>, std::shared_ptr<PendingLookup>> pending;
};

Lookups &lookups()
{
    // Never destroyed: a lookup thread may still be running when the program ends.
    static Lookups *instance = new Lookups;
    return *instance;
}

std::shared_ptr<PendingLookup> startOrJoin(const QString &host)
{
    Lookups &all = lookups();
    const std::lock_guard lock(all.mutex);
    const QPair<quint64, QString> key(all.generation, host);
    if (std::shared_ptr<PendingLookup> running = all.pending.value(key)) {
        return running;
    }
    auto pending = std::make_shared<PendingLookup>();
    all.pending.insert(key, pending);
    std::thread([&all, pending, key, lookup = all.resolver] {
        QList<QHostAddress> addresses = lookup(key.second);
        {
            const std::lock_guard mapLock(all.mutex);
            all.pending.remove(key);
        }
        const std::lock_guard resultLock(pending->mutex);
        pending->addresses = std::move(addresses);
        pending->finished = true;
        pending->done.notify_all();
    }).detach();
    return pending;
}

// The resolver blocks for as long as it likes, so it runs on a thread of its own
// and the caller waits only until the deadline. nullopt when the time ran out.
std::optional<QList<QHostAddress>> lookUp(const QString &host, const QDeadlineTimer &deadline)
{
    QHostAddress literal;
    if (literal.setAddress(host)) {
        return QList<QHostAddress>{literal};
    }
    const std::shared_ptr<PendingLookup> pending = startOrJoin(host);
    RequestWait::Slices slices(deadline);
    std::unique_lock lock(pending->mutex);
    while (!pending->finished) {
        if (deadline.hasExpired()) {
            return std::nullopt;
        }
        // The windows are kept alive without holding the lock the thread needs.
        lock.unlock();
        const int slice = slices.next();
        lock.lock();
        const auto finished = [&pending] { return pending->finished; };
        if (slice < 0) {
            pending->done.wait(lock, finished);
        } else {
            pending->done.wait_for(lock, std::chrono::milliseconds(slice), finished);
        }
    }
    return pending->addresses;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Connects to one address before the deadline. The connect is made on a descriptor
// of our own and handed to the socket once it stands: Qt's blocking connect gives
// the connect up when a wait runs out, and the wait here runs in slices.
QString connectAddress(QTcpSocket &socket, const QHostAddress &address, quint16 port, const QDeadlineTimer &deadline)
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *in = reinterpret_cast<sockaddr_in *>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    } else {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof(bytes.c));
        in6->sin6_scope_id = address.scopeId().toUInt();
        length = sizeof(sockaddr_in6);
    }
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return systemError(errno);
    }
    const auto fail = [fd](const QString &why) {
        ::close(fd);
        return why;
    };
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&storage), length) != 0 && errno != EINPROGRESS) {
        return fail(systemError(errno));
    }
    RequestWait::Slices slices(deadline);
    for (;;) {
        const int sliceMs = slices.next();
        pollfd descriptor{fd, POLLOUT, 0};
        const int ready = ::poll(&descriptor, 1, sliceMs);
        if (ready > 0) {
            break;
        }
        if (ready < 0 && errno != EINTR) {
            return fail(systemError(errno));
        }
        if (deadline.hasExpired()) {
            return fail(QStringLiteral("timed out"));
        }
    }
    int error = 0;
    socklen_t errorLength = sizeof(error);
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0) {
        return fail(systemError(errno));
    }
    if (error != 0) {
        return fail(systemError(error));
    }
    if (!socket.setSocketDescriptor(fd)) {
        return fail(socket.errorString());
    }
    return {};
}

} // namespace

namespace HostLookup {

void setResolver(Resolver resolver)
{
    Lookups &all = lookups();
    const std::lock_guard lock(all.mutex);
    all.resolver = resolver ? std::move(resolver) : systemResolver;
    ++all.generation;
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
        why = connectAddress(socket, address, port, deadline);
        if (why.isEmpty()) {
            return {};
        }
        if (deadline.hasExpired()) {
            break;
        }
    }
    return why;
}
