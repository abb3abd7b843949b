#pragma once

#include <functional>

class Corvella;

// Opens the side windows of the main window. They live in a library above this one,
// so the program's entry installs the opener; without one a request is only traced.
class SideWindowOpener
{
public:
    virtual ~SideWindowOpener() = default;
    // Each shows its window modally and returns when it is closed.
    virtual void openRecipientPicker(Corvella &window) = 0;
    virtual void openEmoticonPicker(Corvella &window) = 0;
    // The anniversary register does not receive the main window.
    virtual void openMemorialRegister() = 0;
    // The top-up dialog; when closed, the balance is read again into the main window.
    virtual void openTopUp(Corvella &window) = 0;

    // Runs one opening on the installed opener. Without an opener, or when the window
    // fails to open, the handler ends quietly with a trace, as every opening handler does.
    static void run(const std::function<void(SideWindowOpener &)> &opening);

    // Null until one is installed.
    static SideWindowOpener *instance();
    static void setInstance(SideWindowOpener *opener);
};
