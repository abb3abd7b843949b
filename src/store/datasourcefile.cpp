#include "datasourcefile.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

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
    QFile ini(file);
    if (!ini.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    const QString section = QLatin1Char('[') + dataSource + QLatin1Char(']');
    while (!ini.atEnd()) {
        if (QString::fromUtf8(ini.readLine()).trimmed().compare(section, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace DataSourceFile
