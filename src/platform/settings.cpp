#include "settings.h"

#include "trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <optional>
#include <sys/stat.h>

namespace {

constexpr int kMinTimeoutMs = 100;
constexpr int kMaxTimeoutMs = 600000;
constexpr int kDefaultPort = 4000;

// What tells a changed file: QSettings replaces the file when it writes, which
// changes its identity even where size and time stay the same.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
    timespec changed = {};

    static FileStamp of(const QString &path)
    {
        FileStamp stamp;
        struct stat info = {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
            stamp = {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
        }
        return stamp;
    }

    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// The file's values, read again only when the file has changed.
class Cache
{
public:
    // Runs read on the current values under one look at the file, so a caller
    // that needs several values pays for one.
    template <typename Read> auto read(Read read)
    {
        const QMutexLocker lock(&m_mutex);
        refresh();
        return read(*this);
    }

    // For use inside read() only.
    QVariant value(const QString &key, const QVariant &fallback) const { return m_values.value(key, fallback); }

    // The account server's settings, converted once for each time the file is read.
    // For use inside read() only.
    const Settings::Server &accountServer();

    // A whole number within [least, most], else the default; a refused value is traced
    // once, saying what the number should be. For use inside read() only.
    int wholeNumber(const QString &key, int fallback, int least, int most, const QString &shouldBe)
    {
        const auto found = m_values.constFind(key);
        if (found == m_values.cend()) {
            return fallback;
        }
        const QString text = found->toString();
        bool digitsOnly = !text.isEmpty() && text.size() <= 7;
        for (const QChar c : text) {
            digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }
        const int number = digitsOnly ? text.toInt() : least - 1;
        if (number >= least && number <= most) {
            return number;
        }
        if (!m_refused.contains(key)) {
            m_refused.insert(key);
            Trace::line(QStringLiteral("설정 %1의 값 \"%2\"은(는) %3~%4 %5 아니므로 기본값 %6을(를) 씁니다")
                            .arg(key, text)
                            .arg(least)
                            .arg(most)
                            .arg(shouldBe)
                            .arg(fallback));
        }
        return fallback;
    }

    int timeout(const QString &key, int fallback)
    {
        return wholeNumber(key, fallback, kMinTimeoutMs, kMaxTimeoutMs, QStringLiteral("밀리초가"));
    }

    // A port that is not one is not cut to 16 bits into another one.
    quint16 port(const QString &key)
    {
        return quint16(wholeNumber(key, kDefaultPort, 1, 65535, QStringLiteral("포트 번호가")));
    }

private:
    void refresh()
    {
        const QString path = Settings::filePath();
        const FileStamp stamp = FileStamp::of(path);
        if (m_loaded && path == m_path && stamp == m_stamp) {
            return;
        }
        m_loaded = true;
        m_path = path;
        m_stamp = stamp;
        m_values.clear();
        m_refused.clear();
        m_accountServer.reset();
        if (!stamp.exists) {
            return;
        }
        const QSettings settings(path, QSettings::IniFormat);
        for (const QString &key : settings.allKeys()) {
            m_values.insert(key, settings.value(key));
        }
    }

    QMutex m_mutex;
    bool m_loaded = false;
    QString m_path;
    FileStamp m_stamp;
    QHash<QString, QVariant> m_values;
    // Keys whose refused value has been traced since the file was last read.
    QSet<QString> m_refused;
    std::optional<Settings::Server> m_accountServer;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

QVariant value(const QString &key, const QVariant &fallback)
{
    return cache().read([&](const Cache &values) { return values.value(key, fallback); });
}

QString accountHostIn(const Cache &values)
{
    return values.value(QStringLiteral("account/host"), QStringLiteral("127.0.0.1")).toString();
}

quint16 accountPortIn(Cache &values)
{
    return values.port(QStringLiteral("account/port"));
}

int connectTimeoutMsIn(Cache &values)
{
    return values.timeout(QStringLiteral("net/connect_timeout_ms"), 10000);
}

int replyTimeoutMsIn(Cache &values)
{
    return values.timeout(QStringLiteral("net/reply_timeout_ms"), 30000);
}

const Settings::Server &Cache::accountServer()
{
    if (!m_accountServer) {
        // Braced members are read in order: a refused connect time-out is traced first.
        m_accountServer = Settings::Server{accountHostIn(*this), accountPortIn(*this), connectTimeoutMsIn(*this),
                                           replyTimeoutMsIn(*this)};
    }
    return *m_accountServer;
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
    return cache().read(accountHostIn);
}

quint16 Settings::accountPort()
{
    return cache().read(accountPortIn);
}

Settings::Server Settings::accountServer()
{
    return cache().read([](Cache &values) { return values.accountServer(); });
}

QString Settings::gatewayHost()
{
    return value(QStringLiteral("gateway/host"), QStringLiteral("127.0.0.1")).toString();
}

quint16 Settings::gatewayPort()
{
    return cache().read([](Cache &values) { return values.port(QStringLiteral("gateway/port")); });
}

int Settings::connectTimeoutMs()
{
    return cache().read(connectTimeoutMsIn);
}

int Settings::replyTimeoutMs()
{
    return cache().read(replyTimeoutMsIn);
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
