/*
 * Reads an exported contact file a line at a time and turns each line into a contact. Reader::next
 * and Reader::skip both drive scan, which pulls fixed-size chunks from the device through fill and
 * calls step once per loop turn to report progress and keep the windows alive. scan keeps a line's
 * bytes up to the line limit, and next then decodes them as UTF-8, falling back to code page 949.
 * Between calls a Reader keeps the current chunk and its position, whether the last line ended at
 * a CR, and a failure that does not clear. parse cuts the decoded text into three fields and an
 * e-mail, then checks them against the gateway's number rule and the account server's character
 * rule.
 */
#include "contactfile.h"

#include "codec.h"
#include "requestwait.h"
#include "socket_client.h"
#include "socket_client_log.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace {

// The e-mail that parse stores when nothing follows the third field.
const QString kNoEmail = QStringLiteral("없음");
// fill drops this from the very start of the device, before the first chunk is read.
const QByteArray kByteOrderMark("\xEF\xBB\xBF");

// Neither byte is ever part of a multi-byte character, in UTF-8 or in code page 949.
bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The whole line is tried as strict UTF-8 first. Stateless keeps no partial sequence between
// calls, so a bad tail on one line cannot spoil the next. Only when that reading reports an error
// are the same bytes handed to the CP949 codec; when that gives no text, next reports the line as
// unreadable.
std::optional<QString> decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    return Codec::fromCp949(bytes);
}

} // namespace

namespace ContactFile {

// chunkBytes is raised to at least 1, so fill always asks for a byte; with zero, every read would
// return 0 and the file would look empty.
Reader::Reader(QIODevice &device, qsizetype maxLineBytes, qsizetype chunkBytes)
    : m_device(device), m_maxLineBytes(maxLineBytes), m_chunkBytes(std::max<qsizetype>(chunkBytes, 1))
{
}

bool Reader::fill()
{
    // A failure does not clear: once a read has failed, every later fill answers false without
    // touching the device.
    if (m_failed) {
        return false;
    }
    if (!m_started) {
        m_started = true;
        // This runs only on the first fill. peek leaves a file without the mark with all of its
        // bytes.
        if (m_device.peek(kByteOrderMark.size()) == kByteOrderMark) {
            m_device.skip(kByteOrderMark.size());
        }
    }
    // The chunk is grown to its full size to read into, then shrunk to what was read. A failed
    // read (-1) leaves an empty chunk, so m_pos equals its size and the next scan stops too.
    m_chunk.resize(m_chunkBytes);
    const qint64 read = m_device.read(m_chunk.data(), m_chunkBytes);
    if (read < 0) {
        m_failed = true;
        m_error = m_device.errorString();
    }
    m_chunk.resize(std::max<qint64>(read, 0));
    m_pos = 0;
    // This is the running total passed to the step callback. For example, two full 64 KiB chunks
    // and a 100-byte tail give 131172; the skipped mark is not counted.
    m_bytesRead += m_chunk.size();
    return read > 0;
}

void Reader::step()
{
    if (m_onStep) {
        m_onStep(m_bytesRead);
    }
    RequestWait::keepAlive();
}

// bytes may be null, as from skip, but tooLong may not. Once the running length passes
// m_maxLineBytes, the kept bytes are cleared and freed and the rest of the line is only counted,
// so one huge line holds no more than the limit plus one chunk in memory.
bool Reader::scan(QByteArray *bytes, bool *tooLong)
{
    bool any = false;
    qsizetype length = 0;
    for (;;) {
        step();
        if (m_pos == m_chunk.size() && !fill()) {
            // A last line without a line end still counts; a read that failed ends it all.
            return any && !m_failed;
        }
        // A line that ended at a CR leaves this flag set across calls and chunk borders. An LF
        // first in the next chunk then completes that CR LF end instead of opening an empty line,
        // and continue steps and refills if the chunk is used up.
        if (m_afterCr) {
            m_afterCr = false;
            if (m_chunk.at(m_pos) == '\n') {
                ++m_pos;
                continue;
            }
        }
        const char *begin = m_chunk.constData() + m_pos;
        const char *end = m_chunk.constData() + m_chunk.size();
        const char *stop = std::find_if(begin, end, isLineEnd);
        const qsizetype piece = stop - begin;
        length += piece;
        if (bytes && !*tooLong) {
            // With a limit of 10, pieces of 6 and 6 bytes from two chunks make 12: the second
            // piece is not appended and the first 6 bytes are dropped.
            if (length > m_maxLineBytes) {
                *tooLong = true;
                bytes->clear();
                bytes->squeeze();
            } else {
                bytes->append(begin, piece);
            }
        }
        m_pos += piece;
        // This is set even for a zero-length piece, so a line that is only a line end still comes
        // back as an empty line.
        any = true;
        if (stop != end) {
            // Only one end byte is consumed here; the flag lets an LF that comes right after a CR
            // be swallowed later.
            m_afterCr = *stop == '\r';
            ++m_pos;
            return true;
        }
    }
}

// A line that is over the limit or undecodable still comes back as a Line with no text and a
// reason, so callers can count it and read on. Only the end of the file or a failed read gives
// nullopt.
std::optional<Line> Reader::next()
{
    QByteArray bytes;
    bool tooLong = false;
    if (!scan(&bytes, &tooLong)) {
        return std::nullopt;
    }
    if (tooLong) {
        return Line{std::nullopt, QStringLiteral("너무 긴 줄")};
    }
    std::optional<QString> text = decode(bytes);
    if (!text) {
        return Line{std::nullopt, QStringLiteral("UTF-8로도 CP949로도 읽을 수 없는 문자")};
    }
    return Line{std::move(text), QString()};
}

// No bytes are kept, so the counting pass never holds line text.
bool Reader::skip()
{
    bool tooLong = false;
    return scan(nullptr, &tooLong);
}

std::optional<ContactLine> parse(const QString &line, QString *why)
{
    // The first three non-empty pieces; the e-mail is the rest of the line after them.
    QStringList fields;
    qsizetype pos = 0;
    while (fields.size() < 3 && pos < line.size()) {
        qsizetype comma = line.indexOf(QLatin1Char(','), pos);
        if (comma < 0) {
            comma = line.size();
        }
        if (comma > pos) {
            fields << line.mid(pos, comma - pos);
        }
        // When the last field had no comma after it, pos moves past the end and rest below is
        // empty.
        pos = comma + 1;
    }
    if (fields.size() < 3) {
        *why = QStringLiteral("필드 부족");
        return std::nullopt;
    }
    // Only the phone is trimmed; the name and group keep their surrounding spaces.
    ContactLine contact{fields[0].trimmed(), fields[1], fields[2], QString()};
    QString rest = pos < line.size() ? line.mid(pos) : QString();
    qsizetype lead = 0;
    // Empty columns before the e-mail are dropped as leading commas and spaces; commas inside the
    // e-mail stay.
    while (lead < rest.size() && (rest[lead] == u',' || rest[lead].isSpace())) {
        ++lead;
    }
    rest.remove(0, lead);
    while (!rest.isEmpty() && rest.back().isSpace()) {
        rest.chop(1);
    }
    contact.email = rest.isEmpty() ? kNoEmail : rest;
    // A number the gateway refuses could never be sent to.
    if (!Socket_Client::isValidReceiver(contact.phone)) {
        *why = QStringLiteral("전화번호 오류");
        return std::nullopt;
    }
    // The phone was checked by the gateway rule above, so only these three go through the
    // character check; an e-mail defaulted to kNoEmail is checked as well.
    for (const QString &value : {contact.name, contact.group, contact.email}) {
        if (!Socket_Client_log::isSendable(value)) {
            *why = QStringLiteral("사용할 수 없는 문자");
            return std::nullopt;
        }
    }
    return contact;
}

} // namespace ContactFile
