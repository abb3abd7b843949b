/*
 * Builds the fixed-size main window: a stack of five cards, each filed under a short key so that
 * buttons can find it, above a bar of image buttons that switch between the cards. Several cards
 * are handed the window's m_db, and the constructor wires their signals so that a change on one
 * card reloads the lists on another. The history card's lists are read right away only when it is
 * in view or about to be shown. Quitting, from the bar or from the close box, always goes through
 * one confirmation.
 */
#include "corvella.h"

#include "addressbookcard.h"
#include "fonts.h"
#include "historycard.h"
#include "imagebutton.h"
#include "images.h"
#include "infocard.h"
#include "messagecard.h"
#include "seams.h"
#include "settingscard.h"
#include "sidewindowopener.h"
#include "socket_client_log.h"
#include "trace.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

namespace {

constexpr int kWidth = 341;
constexpr int kHeight = 337;
constexpr int kCardHeight = 312;
constexpr int kBarButtonWidth = 22;
constexpr int kBarHeight = 25;
const QString kHistoryKey = QStringLiteral("four");

// Returns a copy of the widget's palette with only the window colour changed; callers still apply
// it with setPalette.
QPalette colour(QWidget *widget, const QColor &background)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    return palette;
}

} // namespace

Corvella::Corvella()
{
    setObjectName(QStringLiteral("Corvella"));
    setWindowTitle(QStringLiteral("Corvella"));
    useInterfaceFont(this);
    setAutoFillBackground(true);
    setPalette(colour(this, QColor(224, 249, 174)));
    setFixedSize(kWidth, kHeight);

    // The cards fill the window above the bar, which takes the last kHeight - kCardHeight = 25
    // pixel rows.
    m_cards = new QStackedWidget(this);
    m_cards->setObjectName(QStringLiteral("jpan_message"));
    m_cards->setGeometry(0, 0, kWidth, kCardHeight);
    m_cards->setAutoFillBackground(true);
    m_cards->setPalette(colour(m_cards, QColor(231, 249, 174)));

    // m_historyCard and m_settingsCard are assigned inside their create functions, so
    // m_historyCard exists before the connections below use it.
    m_infoCard = new InfoCard;
    m_messageCard = new MessageCard(m_db, m_sc);
    addCard(QStringLiteral("one"), m_infoCard);
    addCard(QStringLiteral("two"), m_messageCard);
    m_addressBookCard = new AddressBookCard(m_db);
    addCard(QStringLiteral("three"), m_addressBookCard);
    addCard(kHistoryKey, createHistoryCard());
    addCard(QStringLiteral("five"), createSettingsCard());
    // The information card is shown first, so currentCard() starts out as "one".
    m_cards->setCurrentWidget(m_infoCard);

    buildBar();

    // Handlers are attached last, so nothing built above reaches them.
    connect(m_infoCard->mf_jbtn_money_add(), &QPushButton::clicked, this, &Corvella::mf_jbtn_money_add_actionPerformed);
    connect(m_infoCard->mf_jbtn_person_modify(), &QPushButton::clicked, this,
            &Corvella::mf_jbtn_person_modify_actionPerformed);
    connect(m_messageCard->msg_JButton1(), &QPushButton::clicked, this, &Corvella::msg_JButton1_actionPerformed);
    // The message card's new balance goes straight into the information card's charge field.
    connect(m_messageCard, &MessageCard::balanceChanged, mf_jtxt_mf_charge(), &QLineEdit::setText);
    connect(m_messageCard, &MessageCard::historyReloadRequested, this, &Corvella::list_getTabelReload);
    connect(m_addressBookCard, &AddressBookCard::historyListsChanged, this, &Corvella::list_getTabelReload);
    // A member-list change asks for a history reload that includes the member list, but it does
    // not force the read while the history card is out of view.
    connect(m_addressBookCard, &AddressBookCard::memberListChanged, this, [this] { askHistoryReload(true, false); });
    // The history card's request reads the group tree and then the customer table again.
    connect(m_historyCard, &HistoryCard::addressBookReloadRequested, this, [this] {
        m_addressBookCard->grp_getTreeReload();
        m_addressBookCard->grp_getTableReload();
    });
    connect(m_addressBookCard, &AddressBookCard::memorialRegisterRequested, this, &Corvella::openMemorialRegister);
}

// The history lists keep their selections open on the store's connections, so the
// cards go before the store.
Corvella::~Corvella()
{
    // Because this runs in the destructor body, the stack and every card added to it go away
    // before any of the window's members are destroyed.
    delete m_cards;
}

// Files the card under its key for showCard and currentCard; the stack takes the card as its
// child.
void Corvella::addCard(const QString &key, QWidget *card)
{
    m_cards->addWidget(card);
    m_cardsByKey.insert(key, card);
}

QWidget *Corvella::createHistoryCard()
{
    m_historyCard = new HistoryCard(m_db);
    return m_historyCard;
}

QWidget *Corvella::createSettingsCard()
{
    m_settingsCard = new SettingsCard(m_db);
    return m_settingsCard;
}

void Corvella::openMemorialRegister()
{
    SideWindowOpener::run([](SideWindowOpener &opener) { opener.openMemorialRegister(); });
}

void Corvella::buildBar()
{
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("jpan_main"));
    m_bar->setGeometry(0, kCardHeight, kWidth, kBarHeight);
    m_bar->setAutoFillBackground(true);
    m_bar->setPalette(colour(m_bar, QColor(223, 228, 27)));

    // The bar is laid out left to right in pixels: two fixed pictures cover 0 to 160, and the card
    // buttons start at x = 160.
    barLabel("qv_mainbar_01.gif", 0, 120);
    barLabel("qv_mainbar_02.gif", 120, 40);
    struct Card
    {
        const char *name;
        const char *image;
        const char *pressed;
        const char *tooltip;
        const char *fallback;
        void (Corvella::*handler)();
    };
    static constexpr Card kCardButtons[] = {
        {"cm_jbtn_info", "qv_mainbar_13.gif", "qv_mainbar_13a.gif", "Corvella 정보", "정보",
         &Corvella::cm_jbtnInfo_actionPerformed},
        {"cm_jbtn_message", "qv_mainbar_03.gif", "qv_mainbar_03a.gif", "메시지 전송", "전송",
         &Corvella::cm_jbtn_message_actionPerformed},
        {"cm_jbtn_grou_mag", "qv_mainbar_05.gif", "qv_mainbar_05a.gif", "그룹구성원 관리", "주소",
         &Corvella::cm_jbtn_grou_mag_actionPerformed},
        {"cm_jbtn_list", "qv_mainbar_07.gif", "qv_mainbar_07a.gif", "발송 내역", "내역",
         &Corvella::cm_jbtnList_actionPerformed},
        {"cm_jbtn_funtion", "qv_mainbar_09.gif", "qv_mainbar_09a.gif", "설정", "설정",
         &Corvella::cm_jbtn_funtion_actionPerformed},
    };
    // Each button after the first gets a 6-pixel separator before it, so the five buttons end at
    // 160 + 5*22 + 4*6 = 294.
    int x = 160;
    for (const Card &card : kCardButtons) {
        if (x > 160) {
            barLabel("qv_mainbar_04.gif", x, 6);
            x += 6;
        }
        ImageButton *button = barButton(card.name, card.image, card.pressed, QString::fromUtf8(card.tooltip),
                                        QString::fromUtf8(card.fallback), x);
        connect(button, &QPushButton::clicked, this, card.handler);
        x += kBarButtonWidth;
    }
    // A filler picture spans from the last card button to the close button, 341 - 22 - 294 = 25
    // pixels wide, and the close button takes the last 22 pixels.
    barLabel("qv_mainbar_08.gif", x, kWidth - kBarButtonWidth - x);
    ImageButton *close = barButton("cm_jbtn_close", "qv_mainbar_11.gif", "qv_mainbar_11a.gif", QString(),
                                   QStringLiteral("종료"), kWidth - kBarButtonWidth);
    connect(close, &QPushButton::clicked, this, &Corvella::cm_jbtn_close_actionPerformed);
}

ImageButton *Corvella::barButton(const char *name, const char *image, const char *pressed, const QString &tooltip,
                                 const QString &fallback, int x)
{
    auto *button = new ImageButton(QString::fromLatin1(image), QString::fromLatin1(pressed), fallback, m_bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tooltip);
    button->setFlat(true);
    button->setGeometry(x, 0, kBarButtonWidth, kBarHeight);
    return button;
}

QLabel *Corvella::barLabel(const char *image, int x, int width)
{
    QLabel *label = imageLabel(QString::fromLatin1(image), QString(), m_bar);
    label->setGeometry(x, 0, width, kBarHeight);
    return label;
}

void Corvella::showCard(const QString &key)
{
    // An unknown key leaves the current card as it is.
    if (QWidget *card = m_cardsByKey.value(key)) {
        m_cards->setCurrentWidget(card);
    }
}

QString Corvella::currentCard() const
{
    // Looks up the key for the current widget in the map; a widget that was never filed there
    // gives an empty key.
    return m_cardsByKey.key(m_cards->currentWidget());
}

QLineEdit *Corvella::mf_jtxt_mf_charge() const
{
    return m_infoCard->mf_jtxt_mf_charge();
}

QLineEdit *Corvella::msg_jtxt_charge() const
{
    return m_messageCard->msg_jtxt_charge();
}

QLineEdit *Corvella::msg_jtxt_sender() const
{
    return m_messageCard->msg_jtxt_sender();
}

QLineEdit *Corvella::msg_jtxt_reciever() const
{
    return m_messageCard->msg_jtxt_reciever();
}

QLineEdit *Corvella::msg_jtxt_club() const
{
    return m_messageCard->msg_jtxt_club();
}

QLineEdit *Corvella::msg_jtxt_username() const
{
    return m_messageCard->msg_jtxt_username();
}

QPlainTextEdit *Corvella::msg_jtxta_message() const
{
    return m_messageCard->msg_jtxta_message();
}

QLineEdit *Corvella::msg_jtxt_count() const
{
    return m_messageCard->msg_jtxt_count();
}

QLabel *Corvella::msg_JlblCnt() const
{
    return m_messageCard->msg_JlblCnt();
}

// Writes the same balance into both the information card's charge field and the message card's
// charge field.
void Corvella::setBalance(const QString &balance)
{
    mf_jtxt_mf_charge()->setText(balance);
    msg_jtxt_charge()->setText(balance);
}

void Corvella::send_msg()
{
    m_messageCard->send_msg();
}

void Corvella::list_getTabelReload()
{
    askHistoryReload(false, false);
}

void Corvella::askHistoryReload(bool withMemberList, bool beforeShowing)
{
    // The signal goes out on every request, whether or not the card itself is read below.
    emit historyReload(withMemberList);
    // A card out of view is read whole when its button next shows it, so reading it now
    // would only cost time: a send with a long history must not wait for its lists.
    if (beforeShowing || currentCard() == kHistoryKey) {
        m_historyCard->reload(withMemberList);
    }
}

void Corvella::setVisible(bool visible)
{
    if (visible) {
        // Each time the window is shown, it moves back to the same screen position.
        move(360, 250);
    }
    QWidget::setVisible(visible);
}

void Corvella::switchCard(const QString &key, const QString &title, const QString &icon)
{
    showCard(key);
    setWindowTitle(title);
    // The icon is looked up by its name under the icon/ folder of the images.
    setWindowIcon(QIcon(Images::pixmap(QStringLiteral("icon/") + icon)));
}

void Corvella::cm_jbtnInfo_actionPerformed()
{
    switchCard(QStringLiteral("one"), QStringLiteral("Corvella 정보"), QStringLiteral("bar_icon05.gif"));
}

void Corvella::cm_jbtn_message_actionPerformed()
{
    switchCard(QStringLiteral("two"), QStringLiteral("메시지 전송"), QStringLiteral("bar_icon01.gif"));
}

void Corvella::cm_jbtn_grou_mag_actionPerformed()
{
    switchCard(QStringLiteral("three"), QStringLiteral("그룹구성원 관리"), QStringLiteral("bar_icon02.gif"));
}

void Corvella::cm_jbtnList_actionPerformed()
{
    // Reads the history with its member list before switching, and forces the read because the
    // card is not current yet.
    askHistoryReload(true, true);
    switchCard(kHistoryKey, QStringLiteral("발송내역"), QStringLiteral("bar_icon03.gif"));
}

void Corvella::cm_jbtn_funtion_actionPerformed()
{
    switchCard(QStringLiteral("five"), QStringLiteral("설정"), QStringLiteral("bar_icon04.gif"));
}

void Corvella::cm_jbtn_close_actionPerformed()
{
    exitApplication();
}

void Corvella::mf_jbtn_money_add_actionPerformed()
{
    SideWindowOpener::run([this](SideWindowOpener &opener) { opener.openTopUp(*this); });
}

void Corvella::msg_JButton1_actionPerformed()
{
    // The message card's button opens the same top-up window as the information card's button.
    mf_jbtn_money_add_actionPerformed();
}

void Corvella::mf_jbtn_person_modify_actionPerformed()
{
    // With no opener set, the button does nothing.
    if (m_personalDataOpener) {
        m_personalDataOpener(this);
    }
}

void Corvella::exitApplication()
{
    // Declining keeps the window open and running.
    if (!MessageBoxes::instance().ask(this, QStringLiteral("종료확인"),
                                      QStringLiteral("프로그램을 종료하시겠습니까?"))) {
        return;
    }
    // The log client is told of the exit before the window hides and the process exits with status
    // 0.
    Socket_Client_log().setExit();
    hide();
    ProcessExit::instance().exit(0);
}

void Corvella::closeEvent(QCloseEvent *event)
{
    // The close box only asks; the answer decides, as with the quit button.
    event->ignore();
    exitApplication();
}
