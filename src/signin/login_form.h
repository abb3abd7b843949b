#pragma once

#include "all_database.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class Corvella;
class ImageButton;

// The sign-in window. Building it checks the release date with the account
// server (and may hand over to the update downloader); its sign-in road checks
// the fields, signs in, records the member row, brings the local address book and
// anniversaries up to date and hands over to the main window.
class Login_Form : public QWidget
{
    Q_OBJECT

public:
    explicit Login_Form(QWidget *parent = nullptr);

    // The program's start: the sign-in window, shown; or, when the local database
    // cannot be opened or its tables cannot be read, a box that says so, the
    // process's end with status 1 and none.
    static Login_Form *start();

    void setVisible(bool visible) override;
    void setLogin();

    // The member record of a login reply, read by position.
    struct MemberRecord
    {
        QString phone;
        QString name;
        QString email;
        QString balance;
        QString loginTime;
        QString price;
    };
    static std::optional<MemberRecord> parseMemberRecord(const QString &reply);

signals:
    // The sign-in succeeded and the main window is open; this window goes next.
    void signedIn(Corvella *mainWindow);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void checkReleaseDate();
    void startUpdater();
    void recordMember(const MemberRecord &member);
    void handOver(const MemberRecord &member);
    void warn(const QString &text);

    void jbtnConfirm_actionPerformed();
    void jbtnReg_actionPerformed();
    void JButton1_actionPerformed();
    void jbtnCancel_actionPerformed();
    void JLabel4_mouseClicked();

    All_DataBase db;
    QLineEdit *jtxt_User_ID = nullptr;
    QLineEdit *jbtn_pawd = nullptr;
    ImageButton *jbtn_confirm = nullptr;
    ImageButton *jbtn_reg = nullptr;
    ImageButton *jbtn_cancel = nullptr;
    ImageButton *JButton1 = nullptr;
    QLabel *JLabel1 = nullptr;
    QLabel *JLabel2 = nullptr;
    QLabel *JLabel3 = nullptr;
    QLabel *JLabel4 = nullptr;
    // Set when a start-up box has already placed the window; it then opens at
    // (50, 50) instead of centred.
    bool frameSizeAdjusted = false;
    bool m_shownOnce = false;
};
