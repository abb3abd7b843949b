#pragma once

#include <QSqlDatabase>

#include <functional>

// The baseline side of a bench: plain QSqlQuery work on a connection of its own to the
// same ODBC data source the project uses.
namespace BareConnection {

// Milliseconds that work takes; the connection is opened before the clock starts and
// removed after it stops. Stops the bench with failure when work reports one.
double timeMs(const std::function<bool(QSqlDatabase &)> &work, const char *failure);

} // namespace BareConnection
