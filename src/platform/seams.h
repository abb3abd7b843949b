#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

// Small interfaces between the windows and the desktop, so that tests can record
// and answer what the program would otherwise show or start. Each has a real
// implementation installed by default; setInstance(nullptr) restores it.

// Modal boxes. Captions and texts are the program's own.
class MessageBoxes
{
public:
    enum class Icon { None, Information, Warning, Question };

    virtual ~MessageBoxes() = default;
    virtual void show(QWidget *parent, const QString &caption, const QString &text, Icon icon, bool beep) = 0;
    // A yes/no question; true for yes.
    virtual bool ask(QWidget *parent, const QString &caption, const QString &text) = 0;

    static MessageBoxes &instance();
    static void setInstance(MessageBoxes *boxes);

    // The two kinds every window uses.
    static void warning(QWidget *parent, const QString &text, bool beep = false);
    static void notice(QWidget *parent, const QString &text);

    // "The server is under maintenance": what the user reads whenever the account
    // server cannot be reached.
    static QString maintenanceText();
    // The notice that a change was not made because the server could not be reached.
    static void serverUnreachable(QWidget *parent);
    // The notice that typed text was not sent because its request would not fit one frame.
    static void tooLongToSend(QWidget *parent);
    // The notice that an action stopped because another program holds the local database.
    static void databaseInUse(QWidget *parent);
};

// Starting other programs, always with an argument list, never a command string.
class ProgramLauncher
{
public:
    virtual ~ProgramLauncher() = default;
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    virtual bool openUrl(const QUrl &url) = 0;

    static ProgramLauncher &instance();
    static void setInstance(ProgramLauncher *launcher);

    // Hands the address to the desktop. When nothing opens it, a notice says lead and,
    // on the next line, the address (a file by its full path), so the subscriber can
    // still reach it; without a lead the notice says that no web browser could be opened.
    static void openOrTell(QWidget *parent, const QUrl &url, const QString &lead = QString());
};

// The local time, so date rules can be tested on any day.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    static Clock &instance();
    static void setInstance(Clock *clock);
};

// Ending the process with a status.
class ProcessExit
{
public:
    virtual ~ProcessExit() = default;
    virtual void exit(int status) = 0;

    static ProcessExit &instance();
    static void setInstance(ProcessExit *exit);
};
