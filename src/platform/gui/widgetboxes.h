#pragma once

#include "seams.h"

// The real boxes: modal QMessageBox, with the system beep where asked.
class WidgetBoxes final : public MessageBoxes
{
public:
    void show(QWidget *parent, const QString &caption, const QString &text, Icon icon, bool beep) override;
    bool ask(QWidget *parent, const QString &caption, const QString &text) override;
};
