#pragma once

#include <QString>

// The running trace on standard output and the error details on standard error.
// Nothing secret may reach either: requests are masked before they are traced.
//
// Standard output is fully buffered and flushed only in whole lines: a line goes out
// when the buffer fills, at most half a second after it was written (whatever the
// program is doing), before any error detail, at exit, and from the fault handlers
// that installFaultFlush sets up. SIGTERM, SIGINT and SIGHUP are left as they are:
// they end the program at once, leaving every line older than half a second.
namespace Trace {

void line(const QString &text);
void error(const QString &text);
void flush();

// Flushes the trace when the program dies of a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT), then lets the signal take its course (any handler installed before runs
// as well). A fault signal the program ignores stays ignored.
void installFaultFlush();

// The request with the values of secret keys replaced by "****".
QString maskRequest(const QString &request);

} // namespace Trace
