#pragma once

#include <QString>

// The running trace on standard output and the error details on standard error.
// Nothing secret may reach either: requests are masked before they are traced.
//
// Standard output is fully buffered: a line goes out when the buffer fills, when
// the last flush is more than a second old, before any error detail, within a
// second from the event loop when the program idles, at exit, and from the fault
// handlers that installFaultFlush sets up.
namespace Trace {

void line(const QString &text);
void error(const QString &text);
void flush();

// Flushes the trace when the program dies of a fatal signal, then lets the signal
// take its course (any handler installed before runs as well).
void installFaultFlush();

// The request with the values of secret keys replaced by "****".
QString maskRequest(const QString &request);

} // namespace Trace
