// The records of a login-time download: the first input byte picks the table,
// the rest is the server's reply for the subscriber "kim".
#include "fuzztarget.h"
#include "logindownload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    static const int widths[LoginDownload::kTableCount] = {4, 5, 6, 8, 5};
    const int table = data[0] % LoginDownload::kTableCount;
    const QString owner = QStringLiteral("kim");
    const QString reply = QString::fromUtf8(fuzzBytes(data + 1, size - 1));
    const std::optional<QList<QStringList>> records = LoginDownload::parseReply(table, reply, owner);
    if (!records) {
        return 0;
    }
    for (const QStringList &fields : *records) {
        // Only the subscriber's records, none wider than its table, no separator inside a field.
        FUZZ_CHECK(fields.size() <= widths[table]);
        FUZZ_CHECK(fields.contains(owner));
        for (const QString &field : fields) {
            FUZZ_CHECK(!field.contains(QLatin1Char('&')) && !field.contains(QLatin1Char('=')));
        }
    }
    return 0;
}
