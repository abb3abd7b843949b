// The account server's modified UTF-8 both ways: any UTF-16 text (lone
// surrogates and NUL included) must come back unchanged, and decoding any bytes
// must give a text that encodes and decodes to itself.
#include "codec.h"
#include "fuzztarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzzUtf16(data, size);
    const QByteArray encoded = Codec::toModifiedUtf8(text);
    FUZZ_CHECK(!encoded.contains('\0'));
    FUZZ_CHECK(Codec::fromModifiedUtf8(encoded) == text);

    if (const std::optional<QString> decoded = Codec::fromModifiedUtf8(fuzzBytes(data, size))) {
        FUZZ_CHECK(Codec::fromModifiedUtf8(Codec::toModifiedUtf8(*decoded)) == decoded);
    }
    return 0;
}
