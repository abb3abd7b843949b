#pragma once

#include "accountdialog.h"

#include <optional>

class ImageButton;
class QLineEdit;

// Lost password, not modal. The hint road asks for the hint question and opens the
// hint answer; the SMS road sends the password to the member's own phone, charged
// one message, and is reported as sent only when the gateway accepted every line.
class Search_passwd1 : public AccountDialog
{
    Q_OBJECT

public:
    Search_passwd1();

    void JButton1_actionPerformed();
    void JButton2_actionPerformed();

private:
    // The four fields, trimmed, once they pass the checks.
    struct Member
    {
        QString name;
        QString id;
        QString jumin;
    };
    std::optional<Member> readFields();
    void sendBySms(const Member &member);

    QLineEdit *JtxtName = nullptr;
    QLineEdit *JtxtId = nullptr;
    QLineEdit *JtxtJumin = nullptr;
    QLineEdit *JtxtJumin2 = nullptr;
    ImageButton *JButton1 = nullptr;
    ImageButton *JButton2 = nullptr;
};
