#pragma once

#include "hostconnect.h"

#include <QMetaType>

Q_DECLARE_METATYPE(HostLookup::Resolver)

// A name lookup the test controls: after delayMs it finds host on the loopback
// address when found is true, and nothing for any other name or when found is false.
HostLookup::Resolver fakeResolver(const QString &host, int delayMs, bool found);

// The rows of a wire client's lookup test, for a connect time-out well under four
// seconds: columns "resolver", "host" and "connects"; the name found at once, a
// lookup that stalls past the time-out, a name not found, and the system's own
// lookup of "localhost".
void addLookupRows(const QString &host);
