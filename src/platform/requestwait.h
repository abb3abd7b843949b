#pragma once

#include <QDeadlineTimer>

// Requests block the GUI thread by design: one at a time, inside the handler that
// needs it. While one waits for the network, the program must still look alive.
// The wire clients open a Scope for each connection and call beforeBlocking()
// before every blocking call, which they make no longer than sliceMs(); the host
// that the program installs then keeps the windows painting and holds input back.
// Without a host (the wire clients' own tests, the tools) waits simply block.
namespace RequestWait {

// What the program does around and during a request's waits.
class Host
{
public:
    virtual ~Host() = default;
    // The first request of a row of nested ones begins.
    virtual void begin() = 0;
    // A frame's time has passed during the request: let the windows repaint.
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

// Called before every blocking call of a request: flushes the trace, so a request
// that hangs is seen in it while it hangs, and gives the host a frame when due.
void beforeBlocking();

// How long the next blocking call may block: the time left before the deadline,
// cut to one frame while a host keeps the windows alive. -1 for no deadline and no host.
int sliceMs(const QDeadlineTimer &deadline);

} // namespace RequestWait
