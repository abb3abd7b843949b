#include "datasourcefile.h"

#include <QFile>
#include <QRegularExpression>

#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// How long the SQLite driver waits for a lock when the entry names no time-out.
constexpr int kDriverBusyTimeoutMs = 100000;

QString accountHome()
{
    const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? std::size_t(hint) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return QFile::decodeName(found->pw_dir);
    }
    // unixODBC's own fallback when the account has no entry.
    return QStringLiteral("/home");
}

// The value of key in the data source's section: nullopt when the file holds no such
// section, an empty string when the section holds no such key.
std::optional<QString> entryValue(const QString &file, const QString &dataSource, const QString &key)
{
    QFile ini(file);
    if (!ini.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    const QString section = QLatin1Char('[') + dataSource + QLatin1Char(']');
    bool inSection = false;
    bool found = false;
    std::optional<QString> value;
    while (!ini.atEnd()) {
        const QString line = QString::fromUtf8(ini.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // The first section of that name is the one the driver manager reads.
            if (inSection) {
                break;
            }
            inSection = line.compare(section, Qt::CaseInsensitive) == 0;
            found = found || inSection;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inSection && !value && equals > 0 && line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            value = line.mid(equals + 1).trimmed();
        }
    }
    if (!found) {
        return std::nullopt;
    }
    return value.value_or(QString());
}

} // namespace

namespace DataSourceFile {

QString userFile()
{
    // An empty value counts as none, as for the driver manager.
    if (!qEnvironmentVariableIsEmpty("ODBCINI")) {
        return QFile::decodeName(qgetenv("ODBCINI"));
    }
    return accountHome() + QStringLiteral("/.odbc.ini");
}

bool declares(const QString &file, const QString &dataSource)
{
    return entryValue(file, dataSource, QString()).has_value();
}

QString databaseFile(const QString &file, const QString &dataSource)
{
    return value(file, dataSource, QStringLiteral("Database"));
}

QString value(const QString &file, const QString &dataSource, const QString &key)
{
    return entryValue(file, dataSource, key).value_or(QString());
}

bool isSqliteDriver(const QString &driver)
{
    static const QRegularExpression library(QStringLiteral("^libsqlite3odbc(-[0-9.]+)?\\.so$"));
    const QString name = driver.trimmed();
    return name.compare(QLatin1String("SQLite3"), Qt::CaseInsensitive) == 0 ||
           library.match(name.section(QLatin1Char('/'), -1)).hasMatch();
}

bool isSqlite(const QString &file, const QString &dataSource)
{
    return isSqliteDriver(value(file, dataSource, QStringLiteral("Driver")));
}

int busyTimeoutMs(const QString &file, const QString &dataSource)
{
    bool number = false;
    const int timeout = value(file, dataSource, QStringLiteral("Timeout")).toInt(&number);
    return number && timeout > 0 ? timeout : kDriverBusyTimeoutMs;
}

} // namespace DataSourceFile
