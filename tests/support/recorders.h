#pragma once

#include "seams.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTemporaryFile>

#include <functional>

// Records every box instead of showing it; questions are answered from a queue
// (yes when the queue is empty unless defaultAnswer says otherwise).
class RecordingBoxes final : public MessageBoxes
{
public:
    struct Box
    {
        QString caption;
        QString text;
        Icon icon;
        bool beep;
    };

    RecordingBoxes() { MessageBoxes::setInstance(this); }
    ~RecordingBoxes() override { MessageBoxes::setInstance(nullptr); }

    void show(QWidget *parent, const QString &caption, const QString &text, Icon icon, bool beep) override;
    bool ask(QWidget *parent, const QString &caption, const QString &text) override;

    QStringList texts() const;
    // Forgets the boxes, questions, queued answers and the onShow hook, so a hook
    // set by one test never outlives the locals it captured.
    void clear();

    QList<Box> boxes;
    QStringList questions;
    QList<bool> answers;
    bool defaultAnswer = true;
    // Called after each box is recorded, e.g. to look at the focus at that moment.
    std::function<void(const Box &)> onShow;
};

class RecordingLauncher final : public ProgramLauncher
{
public:
    RecordingLauncher() { ProgramLauncher::setInstance(this); }
    ~RecordingLauncher() override { ProgramLauncher::setInstance(nullptr); }

    bool startDetached(const QString &program, const QStringList &arguments) override;
    bool openUrl(const QUrl &url) override;

    QList<QStringList> started; // program followed by its arguments
    QList<QUrl> urls;
    bool succeed = true;
};

class FixedClock final : public Clock
{
public:
    explicit FixedClock(const QDateTime &moment) : moment(moment) { Clock::setInstance(this); }
    ~FixedClock() override { Clock::setInstance(nullptr); }

    QDateTime now() const override { return moment; }

    QDateTime moment;
};

// Records the exit instead of ending the test process.
class RecordingExit final : public ProcessExit
{
public:
    RecordingExit() { ProcessExit::setInstance(this); }
    ~RecordingExit() override { ProcessExit::setInstance(nullptr); }

    void exit(int status) override { statuses << status; }

    QList<int> statuses;
};

// What the process writes to one file descriptor (1 or 2) while the object lives.
// Read text() before any check: a failing check would write into the capture.
class CapturedOutput
{
public:
    explicit CapturedOutput(int fd);
    ~CapturedOutput() { restore(); }
    CapturedOutput(const CapturedOutput &) = delete;
    CapturedOutput &operator=(const CapturedOutput &) = delete;

    QByteArray text();

private:
    void restore();

    QTemporaryFile m_file;
    int m_fd;
    int m_saved = -1;
};
