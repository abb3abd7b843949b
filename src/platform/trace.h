#pragma once

#include <QString>

// The running trace on standard output and the error details on standard error.
// Nothing secret may reach either: requests are masked before they are traced.
//
// The trace never holds up the program: line() and error() only hand their text
// over, and a thread of the trace writes it, in whole lines, holding no lock that a
// caller needs. A line goes out as soon as a pipe's worth has gathered, at most half a
// second after it was handed over (whatever the program is doing), at once on flush(),
// before any error detail that follows it, at exit, and from the fault handlers that
// installFaultFlush sets up. An output that nobody reads costs lines, not time: once
// a few MiB wait for it and it has taken nothing for half a second, the lines that
// follow are dropped until all that waits has gone out, and one line then says how
// many were dropped. The end of the program and the fault handlers wait at most a
// second for an output that takes nothing. SIGTERM, SIGINT and SIGHUP are left as
// they are: they end the program at once, leaving every line older than half a
// second that the output took.
namespace Trace {

void line(const QString &text);
void error(const QString &text);
// Has the lines handed over so far written at once, without waiting for it.
void flush();
// Waits until every line handed over is written, or the output has taken nothing for
// a second; true when all went out. For the end of a program, and for tests that
// read what it wrote.
bool drain();

// Flushes the trace when the program dies of a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT), then lets the signal take its course (any handler installed before runs
// as well). A fault signal the program ignores stays ignored.
void installFaultFlush();

// The request with the values of secret keys replaced by "****".
QString maskRequest(const QString &request);

} // namespace Trace
