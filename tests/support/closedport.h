#pragma once

#include <QtGlobal>

// A loopback port on which nothing listens: one the system just handed out and
// took back, so a connection to it is refused at once.
quint16 closedPort();
