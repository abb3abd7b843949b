#pragma once

#include "requestwait.h"

#include <QTcpSocket>

// A wire client's connection. While it exists a request is under way, so its
// waits keep the windows alive and input is held back (see RequestWait).
class RequestSocket : public QTcpSocket
{
public:
    RequestSocket() = default;
    // Closed before the request's scope ends, so nothing of it is left when the
    // held-back input is let go.
    ~RequestSocket() override { abort(); }

private:
    RequestWait::Scope m_request;
};
