#pragma once

#include "memberform.h"

#include <array>
#include <memory>

// Change of the signed-in member's personal data. The name and resident number come
// from the account server when the dialog opens and travel unchanged, with the
// sign-in ID, in the change request; the local member row follows once the server
// has accepted the change.
class Member_Modify : public MemberForm
{
    Q_OBJECT

public:
    // The dialog filled for the signed-in member; null when the server's name and
    // resident number cannot be had.
    static std::unique_ptr<Member_Modify> create();
    // Opens the dialog modally; when the server's data cannot be had, says that the
    // server cannot be reached instead, in a notice over parent.
    static void openModal(QWidget *parent);

    void JButton4_actionPerformed();

private:
    Member_Modify();
    bool load();

    QString id;
    std::array<QString, 2> name;
};
