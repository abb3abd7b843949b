#pragma once

#include "all_database.h"
#include "socket_client.h"

#include <QHash>
#include <QWidget>

#include <functional>

class AddressBookCard;
class HistoryCard;
class ImageButton;
class InfoCard;
class MessageCard;
class SettingsCard;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;

// The main window: a card panel of five cards ("one" to "five") over a bar of five
// card buttons and the quit button. It owns the store and the gateway client that
// every card works through. Other windows write the shared fields through the
// accessors below.
class Corvella : public QWidget
{
    Q_OBJECT

public:
    Corvella();
    ~Corvella() override;

    All_DataBase &db() { return m_db; }

    // The card panel, and the card layout's way of showing a card by its key.
    QStackedWidget *jpan_message() const { return m_cards; }
    void showCard(const QString &key);
    QString currentCard() const;

    InfoCard *infoCard() const { return m_infoCard; }
    MessageCard *messageCard() const { return m_messageCard; }
    AddressBookCard *addressBookCard() const { return m_addressBookCard; }
    HistoryCard *historyCard() const { return m_historyCard; }
    SettingsCard *settingsCard() const { return m_settingsCard; }

    // Shared fields of the cards.
    QLineEdit *mf_jtxt_mf_charge() const;
    QLineEdit *msg_jtxt_charge() const;
    QLineEdit *msg_jtxt_sender() const;
    QLineEdit *msg_jtxt_reciever() const;
    QLineEdit *msg_jtxt_club() const;
    QLineEdit *msg_jtxt_username() const;
    QPlainTextEdit *msg_jtxta_message() const;
    QLineEdit *msg_jtxt_count() const;
    QLabel *msg_JlblCnt() const;
    // Both balance fields at once, as every writer of the balance does.
    void setBalance(const QString &balance);

    // The personal-data button opens the dialog through this; the sign-in, which
    // owns the account dialogs, installs it.
    void setPersonalDataOpener(std::function<void(QWidget *)> opener) { m_personalDataOpener = std::move(opener); }

    void send_msg();
    // Re-reads the reservation and sent lists when the history card is in view; one out
    // of view reads all its lists when its button shows it. Emits historyReload(false).
    void list_getTabelReload();

    // Shown at 360,250; hidden without moving.
    void setVisible(bool visible) override;

signals:
    // The history card's reservation and sent lists, and with withMemberList also its
    // member list, are due to be read again.
    void historyReload(bool withMemberList);

public slots:
    void cm_jbtnInfo_actionPerformed();
    void cm_jbtn_message_actionPerformed();
    void cm_jbtn_grou_mag_actionPerformed();
    void cm_jbtnList_actionPerformed();
    void cm_jbtn_funtion_actionPerformed();
    void cm_jbtn_close_actionPerformed();
    void mf_jbtn_money_add_actionPerformed();
    void mf_jbtn_person_modify_actionPerformed();
    void msg_JButton1_actionPerformed();
    void exitApplication();
    // The address-book card's anniversary button: the register, shown modally.
    void openMemorialRegister();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildBar();
    ImageButton *barButton(const char *name, const char *image, const char *pressed, const QString &tooltip,
                           const QString &fallback, int x);
    QLabel *barLabel(const char *image, int x, int width);
    void addCard(const QString &key, QWidget *card);
    void switchCard(const QString &key, const QString &title, const QString &icon);
    // Announces a reload of the history lists and reads them when the card is in view
    // or beforeShowing (the history button reads them before it shows the card).
    void askHistoryReload(bool withMemberList, bool beforeShowing);
    // Each factory is the one place that builds its card.
    QWidget *createHistoryCard();
    QWidget *createSettingsCard();

    All_DataBase m_db;
    Socket_Client m_sc;
    QStackedWidget *m_cards = nullptr;
    QHash<QString, QWidget *> m_cardsByKey;
    QWidget *m_bar = nullptr;
    InfoCard *m_infoCard = nullptr;
    MessageCard *m_messageCard = nullptr;
    AddressBookCard *m_addressBookCard = nullptr;
    std::function<void(QWidget *)> m_personalDataOpener;
    HistoryCard *m_historyCard = nullptr;
    SettingsCard *m_settingsCard = nullptr;
};
