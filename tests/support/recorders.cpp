/*
 * Implements the recording test doubles. Boxes and questions go into public lists, and launches
 * and URLs are logged with a fixed result. CapturedOutput redirects a file descriptor into a
 * temporary file until text() or destruction puts it back.
 */
#include "recorders.h"

#include "trace.h"

#include <cstdio>
#include <unistd.h>

void RecordingBoxes::show(QWidget *, const QString &caption, const QString &text, Icon icon, bool beep)
{
    boxes << Box{caption, text, icon, beep};
    if (onShow) {
        onShow(boxes.last());
    }
}

bool RecordingBoxes::ask(QWidget *, const QString &caption, const QString &text)
{
    questions << caption + QLatin1Char('|') + text;
    // Queued answers are used first, in order. For example, answers {false} with the default yes
    // answers the first question no and every later one yes.
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

QStringList RecordingBoxes::texts() const
{
    QStringList result;
    for (const Box &box : boxes) {
        result << box.text;
    }
    return result;
}

void RecordingBoxes::clear()
{
    boxes.clear();
    questions.clear();
    answers.clear();
    onShow = nullptr;
}

bool RecordingLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    started << (QStringList{program} + arguments);
    return succeed;
}

bool RecordingLauncher::openUrl(const QUrl &url)
{
    urls << url;
    return succeed;
}

CapturedOutput::CapturedOutput(int fd) : m_fd(fd)
{
    // Pending trace output and stdio buffers are flushed first, so that text written before the
    // capture stays out of it.
    Trace::drain();
    std::fflush(nullptr);
    // If the temporary file cannot be opened, nothing is redirected, m_saved stays -1 and
    // restore() does nothing.
    if (m_file.open()) {
        m_saved = ::dup(fd);
        ::dup2(m_file.handle(), fd);
    }
}

QByteArray CapturedOutput::text()
{
    restore();
    m_file.seek(0);
    return m_file.readAll();
}

void CapturedOutput::restore()
{
    if (m_saved >= 0) {
        // Flushing again before switching back puts output written during the capture into the
        // file rather than the restored descriptor.
        Trace::drain();
        std::fflush(nullptr);
        ::dup2(m_saved, m_fd);
        ::close(m_saved);
        m_saved = -1;
    }
}
