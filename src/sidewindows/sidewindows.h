#pragma once

#include "sidewindowopener.h"

// The real side windows: each request builds a new window on the main window,
// shows it modally and disposes of it when it is closed.
class SideWindows final : public SideWindowOpener
{
public:
    void openRecipientPicker(Corvella &window) override;
    void openEmoticonPicker(Corvella &window) override;
    void openMemorialRegister() override;
    void openTopUp(Corvella &window) override;
};
