#pragma once

#include <QString>

// The running trace on standard output and the error details on standard error.
// Nothing secret may reach either: requests are masked before they are traced.
//
// The trace never holds up the program: line() and error() only hand their text
// over and never wait, and a thread of each output writes it, in whole lines, holding
// no lock that a caller needs. Each output has its own queue and thread, so an error
// detail never waits behind a standard output that nobody reads; each keeps its own
// order, but an error detail may reach a shared terminal before the trace lines
// handed over just before it. A trace line goes out as soon as a pipe's worth has
// gathered, at most half a second after it was handed over (whatever the program is
// doing), and at once on flush() or error(); an error detail goes out at once.
// An output that nobody reads, or that reads more slowly than lines come, costs lines,
// not time: once 4 MiB wait for it, the lines that follow are dropped until all that
// waits has gone out, and one line on that output then says how many were dropped.
// Every end of the program (exit(), a return from main, ProcessExit) first waits for
// the outputs to take what waits, with that line if one is due, but at most two
// seconds in all, however slowly a reader goes on reading. The fault handlers that
// installFaultFlush sets up wait at most a second for each output that takes nothing.
// SIGTERM, SIGINT and SIGHUP are left as they are: they end the program at once,
// leaving every line older than half a second that the output took.
namespace Trace {

void line(const QString &text);
void error(const QString &text);
// Has the lines handed over so far written at once, without waiting for it.
void flush();
// Waits until every line handed over to either output is written, with the count of
// dropped lines if one is due, but at most two seconds in all; true when all went
// out. For the end of a program, and for tests that read what it wrote.
bool drain();

// Flushes the trace when the program dies of a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT), then lets the signal take its course (any handler installed before runs
// as well). A fault signal the program ignores stays ignored.
void installFaultFlush();

// The request with the values of secret keys replaced by "****".
QString maskRequest(const QString &request);

} // namespace Trace
