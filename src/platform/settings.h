#pragma once

#include <QString>

// The installation's settings, read from $XDG_CONFIG_HOME/corvella/corvella.ini.
// Every read goes to the file, so a test that writes its own file sees it at once.
class Settings
{
public:
    static QString filePath();

    static QString accountHost();
    static quint16 accountPort();
    static QString gatewayHost();
    static quint16 gatewayPort();
    static int connectTimeoutMs();
    static int replyTimeoutMs();
    static QString webBaseUrl();
    static QString webUpdateUrl();
    static QString imagesPath();
    static QString exportPath();
    static QString updaterPath();
    // The web engine's own log on the terminal (off: it stays quiet).
    static bool webEngineLog();
};
