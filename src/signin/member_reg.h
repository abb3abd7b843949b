#pragma once

#include "memberform.h"

// Member registration: the ID is checked with the account server, the resident
// number's check digit on the client, every field in a fixed order and the mobile
// number against the local member rows; once the server has registered the member,
// the local member row is written.
class Member_Reg : public MemberForm
{
    Q_OBJECT

public:
    Member_Reg();

    // The check digit of a 13-character resident registration number; false also when
    // a position it uses holds anything but a digit.
    static bool check_resi(const QString &number);

    void JButton1_actionPerformed();
    void JButton2_actionPerformed();
    void JButton4_actionPerformed();

private:
    bool checkFields();

    QString id_check;
    QString resi_possible = QStringLiteral("n");
    ImageButton *JButton1 = nullptr;
    ImageButton *JButton2 = nullptr;
};
