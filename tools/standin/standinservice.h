#pragma once

#include "settings.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <optional>

// The stand-in service on its own thread: the account server and the SMS gateway
// on the same listening ports (a connection whose first bytes are "cmd=" is a
// gateway connection, one that starts with a 2-byte length an account connection)
// and the top-up web page on its own port. Everything runs on this one thread,
// so the book needs no locks.
class StandinService : public QThread
{
public:
    struct Options
    {
        QList<quint16> servicePorts{4000};     // each serves both servers; 0 = any free port
        std::optional<quint16> webPort = 8080; // nullopt: no web page
        QString dataFile;                      // empty: keep the book in memory only
        // A connection that sends nothing this long is closed; the client's reply time-out.
        int idleTimeoutMs = Settings::replyTimeoutMs();
        std::function<void(const QString &)> log;
    };

    explicit StandinService(Options options);
    ~StandinService() override;

    // Starts the thread and waits until every port listens or failed.
    // False when a service port could not be opened.
    bool startListening();
    // The ports actually listening, in the order asked for (0 where it failed).
    QList<quint16> servicePorts() const;
    // 0 when no web page is served.
    quint16 webPort() const;

protected:
    void run() override;

private:
    Options m_options;
    mutable QMutex m_mutex;
    QWaitCondition m_ready;
    bool m_started = false;
    QList<quint16> m_servicePorts;
    quint16 m_webPort = 0;
};
