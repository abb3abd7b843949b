#pragma once

#include "accountdialog.h"

class ImageButton;
class QLineEdit;

// The hint answer: a correct answer to the hint question shows the password.
class Confirm_passwd1 : public AccountDialog
{
    Q_OBJECT

public:
    Confirm_passwd1(const QString &title, const QString &question, const QString &jumin, const QString &name);

    void JButton1_actionPerformed();

private:
    QLineEdit *Jtxtquestion = nullptr;
    QLineEdit *JtxtAnswer = nullptr;
    ImageButton *JButton1 = nullptr;
    // Held for the request and the message, never shown.
    QString m_jumin;
    QString m_name;
};
