#pragma once

#include "hostconnect.h"

// A name lookup the test controls: after delayMs it finds host on the loopback
// address when found is true, and nothing for any other name or when found is false.
HostLookup::Resolver fakeResolver(const QString &host, int delayMs, bool found);
