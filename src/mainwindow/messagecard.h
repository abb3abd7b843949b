#pragma once

#include "cardpanel.h"
#include "messagerules.h"
#include "sendrun.h"

#include <QStringList>

#include <optional>

class All_DataBase;
class Corvella;
class ImageButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class SideWindowOpener;
class Socket_Client;

// Card "two": writing a message, addressing it and sending it at once or reserved,
// through the main window's gateway client and store. Other windows write the
// shared fields directly through the accessors.
class MessageCard : public CardPanel
{
    Q_OBJECT

public:
    MessageCard(All_DataBase &db, Socket_Client &sc, QWidget *parent = nullptr);

    QLineEdit *msg_jtxt_reciever() const { return m_reciever; }
    QLineEdit *msg_jtxt_sender() const { return m_sender; }
    QLineEdit *msg_jtxt_club() const { return m_club; }
    QLineEdit *msg_jtxt_username() const { return m_username; }
    QPlainTextEdit *msg_jtxta_message() const { return m_message; }
    QLineEdit *msg_jtxt_count() const { return m_count; }
    QLabel *msg_JlblCnt() const { return m_pieces; }
    QLineEdit *msg_jtxt_charge() const { return m_charge; }
    ImageButton *msg_JButton1() const { return m_topUp; }

    // The recipient picker's result: one group and one name per number, so that a
    // name holding a blank cannot shift the entries after it. Each stays with its
    // number, wherever the subscriber later moves that number in the receiver field.
    void setPicked(const QStringList &numbers, const QStringList &groups, const QStringList &names);

    // The send road: checks everything, then talks to the gateway, logs and charges.
    void send_msg();

signals:
    // The send changed the balance; the information card shows it too.
    void balanceChanged(const QString &balance);
    // The history lists must be re-read (end of every send that went to the gateway).
    void historyReloadRequested();

public slots:
    void msg_jtxtaMessage_textChanged();
    void msg_jbtnMsgSend_actionPerformed();
    void msg_jbtnAddressBook_actionPerformed();
    void msg_jbtnImoticon_actionPerformed();

private:
    struct Batch;

    void buildControls();
    void openSideWindow(void (SideWindowOpener::*open)(Corvella &));
    QComboBox *addCombo(const char *name, const QStringList &items, const QString &unit, int x, int y, int width);
    // Addresses the numbers, with the picks among them in the group and name fields.
    void showRecipients(const QStringList &numbers, const QList<MessageRules::Pick> &picked);
    // Gives the receiver field the focus with the recipient at index selected.
    void selectRecipient(qsizetype index);
    static SendBatch::Charge charge(const Batch &batch);
    // Sends, logs and charges; the bar follows the recipients finished.
    SendRun::Outcome run(const Batch &batch);
    // After a partly accepted send only the recipients still to reach stay addressed.
    void keepUnaccepted(const Batch &batch, const QList<qsizetype> &accepted);
    void failed(const Batch &batch);
    void clearAfterSend(bool reserved);
    void showProgress(bool shown);
    // Sets the bar to done out of total as a percentage and answers it.
    int showShare(qsizetype done, qsizetype total);

    All_DataBase &m_db;
    Socket_Client &m_sc;

    QLineEdit *m_reciever = nullptr;
    QLineEdit *m_sender = nullptr;
    QRadioButton *m_prompt = nullptr;
    QRadioButton *m_reserved = nullptr;
    QComboBox *m_year = nullptr;
    QComboBox *m_month = nullptr;
    QComboBox *m_date = nullptr;
    QComboBox *m_hours = nullptr;
    QComboBox *m_minute = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QLineEdit *m_count = nullptr;
    QLabel *m_pieces = nullptr;
    QLabel *m_progressText = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLineEdit *m_charge = nullptr;
    ImageButton *m_topUp = nullptr;
    ImageButton *m_imoticon = nullptr;
    ImageButton *m_addressBook = nullptr;
    ImageButton *m_send = nullptr;
    QLineEdit *m_club = nullptr;
    QLineEdit *m_username = nullptr;
    // What the picker handed over since the last accepted send.
    QList<MessageRules::Pick> m_picked;
};
