#pragma once

#include <QDeadlineTimer>

// Requests block the GUI thread by design: one at a time, inside the handler that
// needs it. While one waits for the network, the program must still look alive.
// The wire clients open a Scope for each connection and make every blocking call
// in the slices that Slices hands out; the host that the program installs then
// keeps the windows painting and holds input back between them.
// Without a host (the wire clients' own tests, the tools) waits simply block.
namespace RequestWait {

// What the program does around and during a request's waits.
class Host
{
public:
    virtual ~Host() = default;
    // The first request of a row of nested ones begins.
    virtual void begin() = 0;
    // Between the blocking calls of a request: repaint when a frame is due.
    virtual void keepAlive() = 0;
    // The last of them ends.
    virtual void end() = 0;
};

// nullptr removes it; waits then simply block.
void setHost(Host *host);

// One request from connect to close. Scopes nest; the host hears only of the outermost.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

// True while a Scope is open.
bool active();

// Long work on the GUI thread that waits on no request, such as a pass over a large
// file, calls this between its steps, however short: about once a frame the host
// then keeps the windows alive, as during a request's waits.
void keepAlive();

// A wait of the program's own between requests, as long as given, that keeps the
// windows alive as a request's waits do.
void pause(int milliseconds);

// One wait of a request (lookup, connect, write or reply), made as a row of blocking
// calls. Before each call next() hands the host a moment and answers
// how long the call may block: one frame while a host keeps the windows alive,
// else the time left (-1: no deadline). A reply that is slow to come gets the trace
// flushed after the first short slice, so a request that hangs is seen in it while
// it hangs, and quick replies cost no extra write.
class Slices
{
public:
    explicit Slices(const QDeadlineTimer &deadline) : m_deadline(deadline) {}

    int next();

private:
    QDeadlineTimer m_deadline;
    int m_count = 0;
};

} // namespace RequestWait
