#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

QVariant value(const QString &key, const QVariant &fallback)
{
    QSettings settings(Settings::filePath(), QSettings::IniFormat);
    return settings.value(key, fallback);
}

QString applicationDir()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

} // namespace

QString Settings::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/corvella/corvella.ini");
}

QString Settings::accountHost()
{
    return value(QStringLiteral("account/host"), QStringLiteral("127.0.0.1")).toString();
}

quint16 Settings::accountPort()
{
    return quint16(value(QStringLiteral("account/port"), 4000).toUInt());
}

QString Settings::gatewayHost()
{
    return value(QStringLiteral("gateway/host"), QStringLiteral("127.0.0.1")).toString();
}

quint16 Settings::gatewayPort()
{
    return quint16(value(QStringLiteral("gateway/port"), 4000).toUInt());
}

int Settings::connectTimeoutMs()
{
    return value(QStringLiteral("net/connect_timeout_ms"), 10000).toInt();
}

int Settings::replyTimeoutMs()
{
    return value(QStringLiteral("net/reply_timeout_ms"), 30000).toInt();
}

QString Settings::webBaseUrl()
{
    return value(QStringLiteral("web/base_url"), QStringLiteral("http://127.0.0.1:8080")).toString();
}

QString Settings::webUpdateUrl()
{
    return value(QStringLiteral("web/update_url"), QStringLiteral("http://127.0.0.1:8080/update")).toString();
}

// Installed programs find images in share/corvella/images; a program run from the
// build tree finds the generated ones beside it.
QString Settings::imagesPath()
{
    const QString dir = applicationDir();
    QString fallback = QDir(dir).absoluteFilePath(QStringLiteral("../share/corvella/images"));
    for (const QString &candidate : {QStringLiteral("images"), QStringLiteral("../../images")}) {
        if (QDir(dir).exists(candidate)) {
            fallback = QDir(dir).absoluteFilePath(candidate);
            break;
        }
    }
    return QDir::cleanPath(value(QStringLiteral("paths/images"), fallback).toString());
}

QString Settings::exportPath()
{
    return value(QStringLiteral("paths/export"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .toString();
}

QString Settings::updaterPath()
{
    return value(QStringLiteral("paths/updater"), QDir(applicationDir()).absoluteFilePath(QStringLiteral("corvella-update")))
        .toString();
}

bool Settings::webEngineLog()
{
    return value(QStringLiteral("debug/web_engine_log"), false).toBool();
}
