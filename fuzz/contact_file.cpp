// A contact file as the import reads it: cut into lines, each decoded line parsed.
#include "contactfile.h"
#include "contactwriters.h"
#include "fuzztarget.h"
#include "socket_client_log.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes = fuzzBytes(data, size);
    QBuffer whole(&bytes);
    QBuffer inPieces(&bytes);
    QBuffer counted(&bytes);
    QBuffer shortLines(&bytes);
    for (QBuffer *buffer : {&whole, &inPieces, &counted, &shortLines}) {
        buffer->open(QIODevice::ReadOnly);
    }
    // Small chunks put line ends, CR LF pairs and characters across chunk edges; the
    // lines must not change for it. A small limit makes long lines common.
    const qsizetype chunkBytes = size > 0 ? 1 + data[0] % 7 : 1;
    ContactFile::Reader reader(whole);
    ContactFile::Reader pieces(inPieces, Socket_Client_log::kMaxFrameBytes, chunkBytes);
    ContactFile::Reader counter(counted, Socket_Client_log::kMaxFrameBytes, chunkBytes);
    ContactFile::Reader limited(shortLines, 8, chunkBytes);
    for (;;) {
        const std::optional<ContactFile::Line> line = reader.next();
        const std::optional<ContactFile::Line> piece = pieces.next();
        const std::optional<ContactFile::Line> shortLine = limited.next();
        FUZZ_CHECK(line.has_value() == piece.has_value());
        FUZZ_CHECK(line.has_value() == shortLine.has_value());
        FUZZ_CHECK(line.has_value() == counter.skip());
        if (!line) {
            break;
        }
        FUZZ_CHECK(line->text == piece->text);
        FUZZ_CHECK(!shortLine->text || shortLine->text == line->text);
        if (!line->text) {
            FUZZ_CHECK(!line->why.isEmpty());
            continue;
        }
        FUZZ_CHECK(!line->text->contains(QLatin1Char('\n')) && !line->text->contains(QLatin1Char('\r')));
        QString why;
        const std::optional<ContactLine> contact = ContactFile::parse(*line->text, &why);
        if (!contact) {
            FUZZ_CHECK(!why.isEmpty());
            continue;
        }
        // Nothing that reaches the account server may carry its structure characters.
        for (const QString &value : {contact->phone, contact->name, contact->group, contact->email}) {
            FUZZ_CHECK(!value.isEmpty() && Socket_Client_log::isSendable(value));
        }
        // Whether its requests fit is measured, never sent, for any line.
        ContactWriters::sendable(contact->phone, contact->name, contact->email, contact->group);
    }
    FUZZ_CHECK(!reader.failed());
    return 0;
}
