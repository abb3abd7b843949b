// Code page 949 both ways: decoding any bytes, and encoding any text whose byte
// count must agree with the counter that the message card and the piece split use.
#include "codec.h"
#include "fuzztarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    if (const std::optional<QString> text = Codec::fromCp949(bytes)) {
        // Text that came from CP949 goes back without a "?".
        FUZZ_CHECK(Codec::fromCp949(Codec::toCp949(*text)) == text);
    }
    const QString text = fuzzUtf16(data, size);
    const QByteArray encoded = Codec::toCp949(text);
    FUZZ_CHECK(encoded.size() == Codec::cp949Length(text));
    FUZZ_CHECK(encoded.size() <= 2 * text.size());
    FUZZ_CHECK(Codec::fromCp949(encoded).has_value());
    return 0;
}
