/*
 * Gives each seam (message boxes, launcher, clock, process exit) one process-wide active
 * implementation behind a static instance(), defaulting to a real one built on first use.
 * setInstance stores the given pointer without taking it over, so a test double must outlive its
 * installation, and nullptr puts the default back. Until real boxes are installed, boxes are only
 * traced and every question answers no. The shared calls such as notice and openOrTell go through
 * instance(), so an installed double sees them too.
 */
#include "seams.h"

#include "trace.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace {

// Without widgets a box can only be traced; the GUI library installs real boxes.
class TracedBoxes final : public MessageBoxes
{
public:
    void show(QWidget *, const QString &caption, const QString &text, Icon, bool) override
    {
        Trace::line(QStringLiteral("[%1] %2").arg(caption, text));
    }
    bool ask(QWidget *, const QString &caption, const QString &text) override
    {
        Trace::line(QStringLiteral("[%1] %2 (no)").arg(caption, text));
        // The answer taken is no, and the trace line says so.
        return false;
    }
};

class SystemLauncher final : public ProgramLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Database connections are left to the operating system: every statement has
// committed on its own, so nothing is lost by not tearing the widgets down. The
// trace's threads are not waited for by _Exit, so their last lines are handed out first.
class ImmediateExit final : public ProcessExit
{
public:
    void exit(int status) override
    {
        // _Exit runs no atexit handlers or static destructors, so the trace's own drain at exit
        // would never run. fflush(nullptr) empties every C output stream before the process ends.
        Trace::drain();
        std::fflush(nullptr);
        std::_Exit(status);
    }
};

// The active implementation of a seam, falling back to the real one.
template <typename T, typename Real>
struct Slot
{
    static T *real()
    {
        // Each Slot instantiation owns its own default, created on the first call and never
        // replaced.
        static Real instance;
        return &instance;
    }
    static T *&active()
    {
        // Starts as the default on first use; set writes through this reference.
        static T *current = real();
        return current;
    }
    static void set(T *instance) { active() = instance ? instance : real(); }
};

} // namespace

MessageBoxes &MessageBoxes::instance()
{
    return *Slot<MessageBoxes, TracedBoxes>::active();
}

void MessageBoxes::setInstance(MessageBoxes *boxes)
{
    Slot<MessageBoxes, TracedBoxes>::set(boxes);
}

void MessageBoxes::warning(QWidget *parent, const QString &text, bool beep)
{
    // Icon::None, so the real boxes show this caption with no icon.
    instance().show(parent, QStringLiteral("CORVELLA - WARNING"), text, Icon::None, beep);
}

void MessageBoxes::notice(QWidget *parent, const QString &text)
{
    instance().show(parent, QStringLiteral("알림"), text, Icon::Information, false);
}

QString MessageBoxes::maintenanceText()
{
    return QStringLiteral("서버 시스템을 점검중입니다.잠시 후 접속하세요");
}

void MessageBoxes::serverUnreachable(QWidget *parent)
{
    // Uses maintenanceText, so this notice reads the same as every other use of that text.
    notice(parent, maintenanceText());
}

void MessageBoxes::tooLongToSend(QWidget *parent)
{
    notice(parent, QStringLiteral("입력한 내용이 너무 깁니다."));
}

void MessageBoxes::databaseInUse(QWidget *parent)
{
    notice(parent, QStringLiteral("로컬 데이터베이스를 다른 프로그램이 사용하고 있습니다(파일이 잠겨 있습니다). "
                                  "그 프로그램을 닫은 뒤 다시 시도하세요."));
}

ProgramLauncher &ProgramLauncher::instance()
{
    return *Slot<ProgramLauncher, SystemLauncher>::active();
}

void ProgramLauncher::setInstance(ProgramLauncher *launcher)
{
    Slot<ProgramLauncher, SystemLauncher>::set(launcher);
}

void ProgramLauncher::openOrTell(QWidget *parent, const QUrl &url, const QString &lead)
{
    if (instance().openUrl(url)) {
        return;
    }
    // A local file is shown by its native path, so the subscriber can type or paste it; any other
    // address is shown in display form.
    const QString address = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toDisplayString();
    Trace::line(QStringLiteral("열 수 없습니다: ") + address);
    const QString said =
        lead.isEmpty() ? QStringLiteral("웹 브라우저를 열 수 없습니다. 다음 주소를 직접 여십시오:") : lead;
    MessageBoxes::notice(parent, said + QLatin1Char('\n') + address);
}

Clock &Clock::instance()
{
    return *Slot<Clock, SystemClock>::active();
}

void Clock::setInstance(Clock *clock)
{
    Slot<Clock, SystemClock>::set(clock);
}

ProcessExit &ProcessExit::instance()
{
    return *Slot<ProcessExit, ImmediateExit>::active();
}

void ProcessExit::setInstance(ProcessExit *exit)
{
    Slot<ProcessExit, ImmediateExit>::set(exit);
}
