// The cut of a message into gateway pieces: nothing lost, nothing added, no piece
// over 80 CP949 bytes and no empty last piece after others.
#include "codec.h"
#include "fuzztarget.h"
#include "piecesplit.h"
#include "socket_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const QStringList pieces = cutIntoPieces(text);
    FUZZ_CHECK(!pieces.isEmpty());
    FUZZ_CHECK(pieces.join(QString()) == text);
    for (const QString &piece : pieces) {
        FUZZ_CHECK(Codec::cp949Length(piece) <= 80);
    }
    FUZZ_CHECK(pieces.size() == 1 || !pieces.last().isEmpty());

    // The gateway's own split trims the text and drops the "%n" the batch appended.
    static const Socket_Client client;
    const QStringList sent = client.divide_msg(text);
    FUZZ_CHECK(!sent.isEmpty());
    for (const QString &piece : sent) {
        FUZZ_CHECK(Codec::cp949Length(piece) <= 80);
    }
    return 0;
}
