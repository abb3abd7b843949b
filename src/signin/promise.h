#pragma once

#include "accountdialog.h"

class ImageButton;
class QPlainTextEdit;

// The terms of use, shown before registration. Agree accepts the dialog and
// disagree (or the close box) rejects it; the caller opens the registration
// only after an agreement, once this dialog is gone.
class Promise : public AccountDialog
{
    Q_OBJECT

public:
    Promise();

    // The terms text as the program ships it.
    static QString termsText();

    void JButton1_actionPerformed();
    void JButton2_actionPerformed();

private:
    QPlainTextEdit *m_terms = nullptr;
    ImageButton *JButton1 = nullptr;
    ImageButton *JButton2 = nullptr;
};
