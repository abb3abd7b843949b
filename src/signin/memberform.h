#pragma once

#include "accountdialog.h"
#include "all_database.h"

#include <QList>

#include <functional>

class DigitFieldGuard;
class ImageButton;
class QComboBox;
class QLineEdit;
class QRadioButton;
class Socket_Client_log;

// The member form shared by registration and personal-data change: its rows and
// named controls, the digit filters, and the field checks both dialogs run.
// Every check that fails shows its warning with the beep and ends the handler.
class MemberForm : public AccountDialog
{
    Q_OBJECT

public:
    MemberForm(const QString &title, const QSize &content, int dx, int dy, const QString &titleImage);

    // Cancel and the close box: hide and dispose.
    void JButton3_actionPerformed();
    void MemberReg_windowClosing();

protected:
    void closeEvent(QCloseEvent *event) override;

    // A warning with the beep, the focus moved to focus when given; always false.
    bool fail(const QString &text, QWidget *focus = nullptr);
    bool checkSex();
    // Password, confirmation, hint, answer and e-mail, in this order.
    bool checkPasswordRows();
    bool checkPhone();
    // Typed text that the account server would read as request structure is refused
    // before anything is sent; the first such field gets the focus.
    bool checkSendable(const QList<QLineEdit *> &fields);
    // False, with a notice, when the request would not fit one frame (text pasted
    // into a field can make it that long); nothing is sent either way.
    bool checkFits(const std::function<void(Socket_Client_log &)> &request);

    QString sex() const;
    QString phone() const;

    All_DataBase db;
    QLineEdit *jtxt_name = nullptr;
    QRadioButton *jrb_man = nullptr;
    QRadioButton *jrb_woman = nullptr;
    QLineEdit *jtxt_id = nullptr;
    QLineEdit *jtxt_passwd = nullptr;
    QLineEdit *jtxt_passwd2 = nullptr;
    QLineEdit *JtxtHint = nullptr;
    QLineEdit *JtxtAns = nullptr;
    QLineEdit *jtxt_email = nullptr;
    QLineEdit *jtxt_res1 = nullptr;
    QLineEdit *jtxt_res2 = nullptr;
    QComboBox *jcb_phone = nullptr;
    QLineEdit *jtxt_phone = nullptr;
    ImageButton *JButton4 = nullptr;
    ImageButton *JButton3 = nullptr;
    DigitFieldGuard *m_res1Guard = nullptr;

    // Rows of the form, for the controls the two dialogs add.
    static constexpr int kIdRow = 72;
    static constexpr int kResidentRow = 232;
    static constexpr int kFieldLeft = 95;

private:
    QLineEdit *field(const char *name, const QRect &bounds);
};
