// A contact file as the import reads it: cut into lines, each decoded line parsed.
#include "contactfile.h"
#include "fuzztarget.h"
#include "socket_client_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    for (const std::optional<QString> &line : ContactFile::lines(fuzzBytes(data, size))) {
        if (!line) {
            continue;
        }
        FUZZ_CHECK(!line->contains(QLatin1Char('\n')));
        QString why;
        const std::optional<ContactLine> contact = ContactFile::parse(*line, &why);
        if (!contact) {
            FUZZ_CHECK(!why.isEmpty());
            continue;
        }
        // Nothing that reaches the account server may carry its structure characters.
        for (const QString &value : {contact->phone, contact->name, contact->group, contact->email}) {
            FUZZ_CHECK(!value.isEmpty() && Socket_Client_log::isSendable(value));
        }
    }
    return 0;
}
