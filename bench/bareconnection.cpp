/*
 * Times a piece of database work on its own ODBC connection to the corvdb data source and ends the
 * process with qFatal when opening it or the work fails.
 */
#include "bareconnection.h"

#include <QElapsedTimer>

namespace BareConnection {

double timeMs(const std::function<bool(QSqlDatabase &)> &work, const char *failure)
{
    const QString name = QStringLiteral("bench-bare");
    double ms = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(QStringLiteral("corvdb"));
        if (!db.open()) {
            qFatal("cannot open the bare connection");
        }
        QElapsedTimer timer;
        timer.start();
        const bool ok = work(db);
        ms = double(timer.nsecsElapsed()) / 1e6;
        if (!ok) {
            qFatal("%s", failure);
        }
    }
    // The inner block has already destroyed db, so no handle to the named connection remains when
    // it is removed.
    QSqlDatabase::removeDatabase(name);
    return ms;
}

} // namespace BareConnection
