/*
 * Splits a text into message pieces by its length in CP949 bytes, as Codec measures it: a text of
 * at most 80 bytes comes back whole, as a single piece.
 */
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
    qsizetype start = 0;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        bytes += Codec::cp949LengthAt(text, i);
        if (bytes == kPieceBytes || bytes == kPieceBytesShort) {
            pieces << text.mid(start, i - start);
            start = i;
            bytes = 0;
        }
    }
    // Only a non-empty remainder becomes the last piece, so a text ending exactly where a piece
    // closed adds no empty piece.
    if (start < text.size()) {
        pieces << text.mid(start);
    }
    return pieces;
}
