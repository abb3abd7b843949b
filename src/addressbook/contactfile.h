#pragma once

#include "socket_client_log.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

// One customer line of a contact file: "phone,name,group[,e-mail]".
struct ContactLine
{
    QString phone;
    QString name;
    QString group;
    QString email;

    bool operator==(const ContactLine &other) const = default;
};

// The contact file exported from a spreadsheet: comma-separated, one customer a line.
namespace ContactFile {

// One line of the file without its line end: its text, or nullopt with the reason
// in why when it cannot be read.
struct Line
{
    std::optional<QString> text;
    QString why;
};

// Reads a contact file a line at a time, holding no more than one line and one
// chunk of the file. A line ends at LF, CR LF or a lone CR; a final line end opens
// no line. A byte-order mark at the start is dropped. Each line is read as UTF-8
// when it is valid UTF-8, else in code page 949, so a file that is valid UTF-8 as
// a whole reads as UTF-8 and one stray byte costs only its own line. A line that
// decodes in neither, or that is longer than maxLineBytes (no record's fields fit
// one request frame then), is a line without text; a long one is passed over
// without being kept. Between its steps (each line, and each chunk of a line that
// spans many) it keeps the windows alive, so no pass over a large file freezes them,
// whatever becomes of its lines.
class Reader
{
public:
    explicit Reader(QIODevice &device, qsizetype maxLineBytes = Socket_Client_log::kMaxFrameBytes,
                    qsizetype chunkBytes = 64 * 1024);

    // The next line; nullopt at the end of the file, or when reading failed.
    std::optional<Line> next();
    // Passes over the next line without decoding it; false at the end or on failure.
    bool skip();
    bool failed() const { return m_failed; }
    QString errorString() const { return m_error; }
    // Called at each step with the bytes of the device read so far, to show how far
    // a pass has come, also inside a line that is very long.
    void setOnStep(std::function<void(qint64 bytesRead)> onStep) { m_onStep = std::move(onStep); }

private:
    // Moves past the next line, appending its bytes to bytes (when given) while
    // they stay within the limit; false when no line is left.
    bool scan(QByteArray *bytes, bool *tooLong);
    // Reads the next chunk; false at the end of the file or on failure.
    bool fill();
    void step();

    QIODevice &m_device;
    const qsizetype m_maxLineBytes;
    const qsizetype m_chunkBytes;
    QByteArray m_chunk;
    qsizetype m_pos = 0;
    bool m_started = false;
    bool m_afterCr = false; // the last line ended at a CR: an LF right after it belongs to that end
    bool m_failed = false;
    QString m_error;
    qint64 m_bytesRead = 0;
    std::function<void(qint64)> m_onStep;
};

// The line's fields, or nullopt with the reason in why when the line cannot be
// imported: fewer than three fields, a number the gateway would refuse, or a
// character the account server reads as structure.
std::optional<ContactLine> parse(const QString &line, QString *why);

} // namespace ContactFile
