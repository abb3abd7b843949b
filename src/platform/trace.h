#pragma once

#include <QString>

// The running trace on standard output and the error details on standard error.
// Nothing secret may reach either: requests are masked before they are traced.
namespace Trace {

void line(const QString &text);
void error(const QString &text);

// The request with the values of secret keys replaced by "****".
QString maskRequest(const QString &request);

} // namespace Trace
