// The gateway's 4-byte replies, arriving in pieces of any size: the first input
// byte picks the piece size, the rest is what the gateway sends.
#include "fuzztarget.h"
#include "replyreaders.h"

#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QByteArray bytes = fuzzBytes(data + 1, size - 1);
    BufferSource source(bytes, qsizetype(data[0] % 8) + 1);
    qsizetype read = 0;
    QString why;
    while (const std::optional<qint32> reply = ReplyReaders::gatewayReply(source, &why)) {
        FUZZ_CHECK(*reply == qFromBigEndian<qint32>(bytes.constData() + 4 * read));
        ++read;
    }
    // Every whole reply is read, and a cut-off last one is a failure.
    FUZZ_CHECK(read == bytes.size() / 4);
    FUZZ_CHECK(!why.isEmpty());
    return 0;
}
