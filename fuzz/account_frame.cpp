// The account server's reply frame, arriving in pieces of any size: the first
// input byte picks the piece size, the rest is what the server sends.
#include "codec.h"
#include "fuzztarget.h"
#include "replyreaders.h"

#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QByteArray bytes = fuzzBytes(data + 1, size - 1);
    BufferSource source(bytes, qsizetype(data[0] % 16) + 1);
    QString why;
    const std::optional<QString> text = ReplyReaders::accountFrame(source, &why);
    if (bytes.size() < 2) {
        FUZZ_CHECK(!text && !why.isEmpty());
        return 0;
    }
    const qsizetype length = qFromBigEndian<quint16>(bytes.constData());
    if (bytes.size() - 2 < length) {
        FUZZ_CHECK(!text && !why.isEmpty());
        return 0;
    }
    // Exactly one frame is taken; what follows it stays unread.
    FUZZ_CHECK(source.remaining() == bytes.size() - 2 - length);
    FUZZ_CHECK(text.has_value() == Codec::fromModifiedUtf8(bytes.mid(2, length)).has_value());
    FUZZ_CHECK(text || !why.isEmpty());
    return 0;
}
