#include "piecesplit.h"

#include "codec.h"

namespace {

constexpr int kPieceBytes = 80;
// A run of one-byte characters closes a piece one byte early.
constexpr int kPieceBytesShort = 79;

} // namespace

QStringList cutIntoPieces(const QString &text)
{
    if (Codec::cp949Length(text) <= kPieceBytes) {
        return {text};
    }
    QStringList pieces;
    QString piece;
    int bytes = 0;
    for (const char32_t ch : text.toUcs4()) {
        piece += QString::fromUcs4(&ch, 1);
        bytes += Codec::cp949Length(ch);
        if (bytes == kPieceBytes || bytes == kPieceBytesShort) {
            pieces << piece;
            piece.clear();
            bytes = 0;
        }
    }
    if (!piece.isEmpty()) {
        pieces << piece;
    }
    return pieces;
}
