#include "codec.h"

#include <QtEndian>

#include <iconv.h>
#include <vector>

namespace {

// glibc's converter; Qt's own CP949 encoder writes wrong bytes for syllables such as "똠".
class Iconv
{
public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (valid()) {
            iconv_close(m_cd);
        }
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; nullopt when any part of it cannot be converted.
    std::optional<QByteArray> convert(const QByteArray &in)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        QByteArray out(in.size() * 4 + 8, Qt::Uninitialized);
        char *inPtr = const_cast<char *>(in.constData());
        size_t inLeft = size_t(in.size());
        char *outPtr = out.data();
        size_t outLeft = size_t(out.size());
        if (!valid() || iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            return std::nullopt;
        }
        out.truncate(outPtr - out.data());
        return out;
    }

private:
    iconv_t m_cd;
};

// One character's CP949 form packed as its byte count (bits 16 and up) and its
// bytes (lead byte in bits 8-15 for two bytes), so that converting a text
// allocates nothing per character.
using Packed = quint32;
constexpr Packed kQuestionMark = (1u << 16) | '?';

Packed lookUp(char32_t ch)
{
    thread_local Iconv encoder("CP949", "UTF-32LE");
    const char32_t le = qToLittleEndian(ch);
    const std::optional<QByteArray> bytes = encoder.convert(QByteArray(reinterpret_cast<const char *>(&le), sizeof le));
    if (!bytes || bytes->isEmpty() || bytes->size() > 2) {
        return kQuestionMark;
    }
    const Packed first = quint8(bytes->at(0));
    return bytes->size() == 1 ? (1u << 16) | first : (2u << 16) | (first << 8) | quint8(bytes->at(1));
}

Packed packedChar(char32_t ch)
{
    if (ch < 0x80) {
        return (1u << 16) | ch;
    }
    // The code page has nothing beyond the basic plane.
    if (ch > 0xFFFF) {
        return kQuestionMark;
    }
    // Looked up through iconv once per character and thread, then read from the table.
    thread_local std::vector<Packed> table(0x10000, 0);
    Packed &packed = table[ch];
    if (packed == 0) {
        packed = lookUp(ch);
    }
    return packed;
}

int packedLength(Packed packed)
{
    return int(packed >> 16);
}

// The code point at position i (a surrogate pair is one; a lone surrogate an
// unknown character); i moves past it.
char32_t codePointAt(QStringView text, qsizetype &i)
{
    const QChar ch = text[i++];
    if (ch.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate()) {
        return QChar::surrogateToUcs4(ch, text[i++]);
    }
    return ch.isSurrogate() ? char32_t(QChar::ReplacementCharacter) : char32_t(ch.unicode());
}

} // namespace

namespace Codec {

QByteArray toCp949(const QString &text)
{
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *at = out.data();
    for (qsizetype i = 0; i < text.size();) {
        const Packed packed = packedChar(codePointAt(text, i));
        if (packedLength(packed) == 2) {
            *at++ = char((packed >> 8) & 0xFF);
        }
        *at++ = char(packed & 0xFF);
    }
    out.truncate(at - out.constData());
    return out;
}

int cp949Length(const QString &text)
{
    int length = 0;
    for (qsizetype i = 0; i < text.size();) {
        length += cp949LengthAt(text, i);
    }
    return length;
}

int cp949LengthAt(QStringView text, qsizetype &i)
{
    return packedLength(packedChar(codePointAt(text, i)));
}

std::optional<QString> fromCp949(const QByteArray &bytes)
{
    Iconv decoder("UTF-8", "CP949");
    const std::optional<QByteArray> utf8 = decoder.convert(bytes);
    if (!utf8) {
        return std::nullopt;
    }
    return QString::fromUtf8(*utf8);
}

QByteArray toModifiedUtf8(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 3);
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= 0x01 && c <= 0x7F) {
            out += char(c);
        } else if (c <= 0x7FF) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::optional<QString> fromModifiedUtf8(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto byteAt = [&bytes](qsizetype i) { return quint8(bytes.at(i)); };
    const auto isContinuation = [&](qsizetype i) { return i < bytes.size() && (byteAt(i) & 0xC0) == 0x80; };
    for (qsizetype i = 0; i < bytes.size();) {
        const quint8 b = byteAt(i);
        if (b >= 0x01 && b <= 0x7F) {
            out += QChar(b);
            i += 1;
        } else if ((b & 0xE0) == 0xC0 && isContinuation(i + 1)) {
            out += QChar(char16_t(((b & 0x1F) << 6) | (byteAt(i + 1) & 0x3F)));
            i += 2;
        } else if ((b & 0xF0) == 0xE0 && isContinuation(i + 1) && isContinuation(i + 2)) {
            out += QChar(char16_t(((b & 0x0F) << 12) | ((byteAt(i + 1) & 0x3F) << 6) | (byteAt(i + 2) & 0x3F)));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

} // namespace Codec
