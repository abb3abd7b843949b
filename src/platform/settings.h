#pragma once

#include <QString>

// The installation's settings, read from $XDG_CONFIG_HOME/corvella/corvella.ini.
// The file is read once and again only when it has changed (its size, time or
// identity differ), so a test that writes its own file sees it at the next read.
class Settings
{
public:
    static QString filePath();

    static QString accountHost();
    static quint16 accountPort();
    static QString gatewayHost();
    static quint16 gatewayPort();
    // Whole milliseconds from 100 to 600,000; any other value is replaced by the
    // default, and the trace says so once for each value read from the file.
    static int connectTimeoutMs();
    static int replyTimeoutMs();

    // The account server's address and both time-outs from one look at the file,
    // for a request that needs all four.
    struct Server
    {
        QString host;
        quint16 port;
        int connectTimeoutMs;
        int replyTimeoutMs;
    };
    static Server accountServer();
    static QString webBaseUrl();
    static QString webUpdateUrl();
    static QString imagesPath();
    static QString exportPath();
    static QString updaterPath();
    // The web engine's own log on the terminal (off: it stays quiet).
    static bool webEngineLog();
};
