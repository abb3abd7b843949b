/*
 * Builds a fixed demonstration state for pictures of every window. The constructor points the
 * settings at a fake account server and a closed gateway port, scripts the server's replies, and
 * fills the database with one subscriber, grouped contacts, anniversaries and a message log.
 * open() shows the window for a scene name. It reuses one lazily created main window for the
 * main-* cards and owns any other window through m_window. After each show, settle() runs the
 * event loop briefly so views finish their timed layout.
 */
#include "showcase.h"

#include "closedport.h"
#include "confirm_passwd1.h"
#include "corvella.h"
#include "emospec_form.h"
#include "login_form.h"
#include "member_modify.h"
#include "member_reg.h"
#include "memorial_form.h"
#include "notice_form.h"
#include "promise.h"
#include "receiver_select_form.h"
#include "search_passwd1.h"
#include "socket_client.h"
#include "user.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSet>
#include <QTreeView>

namespace {

// This value is used both as User::userid and as the user_id of every inserted row, so the
// signed-in user and the data agree.
const QString kUser = QStringLiteral("corvella01");

// prefix and rest together form the receiver number that fill() checks and inserts. group and name
// are UTF-8 text.
struct Member
{
    const char *group;
    const char *name;
    const char *prefix;
    const char *rest;
};

// Four-syllable names and eleven-digit numbers, enough of them that every list scrolls.
const Member kMembers[] = {
    {"대학동창", "남궁민수", "011", "12345678"}, {"대학동창", "황보혜정", "016", "98765432"},
    {"대학동창", "선우재덕", "019", "55556666"}, {"회사동료", "제갈성렬", "017", "88889999"},
    {"회사동료", "독고영재", "018", "40404040"}, {"회사동료", "사공민정", "017", "77778888"},
    {"거래처", "서문탁영", "011", "23232323"},   {"거래처", "동방우진", "016", "80808080"},
    {"가족", "김수한무", "019", "66665555"},     {"가족", "이순신장", "018", "99998888"},
    {"가족", "박보검정", "011", "44443333"},     {"동호회", "최고야호", "017", "12121212"},
};

// Every window, and the main window once per card.
const QStringList kScenes = {
    QStringLiteral("signin"),
    QStringLiteral("terms"),
    QStringLiteral("registration"),
    QStringLiteral("personal-data"),
    QStringLiteral("password-recovery"),
    QStringLiteral("password-hint"),
    QStringLiteral("main-info"),
    QStringLiteral("main-message"),
    QStringLiteral("main-sending"),
    QStringLiteral("main-addressbook"),
    QStringLiteral("main-history"),
    QStringLiteral("main-settings"),
    QStringLiteral("reminders"),
    QStringLiteral("recipient-picker"),
    QStringLiteral("emoticon-picker"),
    QStringLiteral("anniversary-register"),
};

} // namespace

// The fixed clock holds one moment for the object's whole life, so code reading Clock sees a time
// consistent with the inserted rows.
Showcase::Showcase() : m_clock(QDateTime(QDate(2026, 12, 17), QTime(10, 0)))
{
    m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("127.0.0.1"));
    m_env.setSetting(QStringLiteral("account/port"), m_account.port());
    // Nothing is sent from a scene; a closed port keeps a stray send local.
    m_env.setSetting(QStringLiteral("gateway/port"), closedPort());
    m_account.setHandler([](const QString &request) -> std::optional<FakeAccountServer::Action> {
        if (request.startsWith(QLatin1String("cmd=notice"))) {
            return FakeAccountServer::Action::reply(
                QStringLiteral("12월 20일 새벽 2시부터 4시까지 서버 점검이 있습니다&"
                               "연말 감사 이벤트: 충전 금액의 10%를 더 드립니다&"));
        }
        // The balance reply matches the one mainWindow() sets, so both show the same amount.
        if (request.startsWith(QLatin1String("cmd=charge"))) {
            return FakeAccountServer::Action::reply(QStringLiteral("1234500"));
        }
        if (request.startsWith(QLatin1String("cmd=member_name"))) {
            return FakeAccountServer::Action::reply(QStringLiteral("남궁민수,8001011234567"));
        }
        return std::nullopt;
    });
    // m_ready is false if the account server could not listen, the database reset failed or any
    // insert failed. The && chain runs fill() only after the first two succeed.
    m_ready = m_account.port() != 0 && m_env.resetDatabase() && fill();
}

Showcase::~Showcase()
{
    // Scene windows such as the reminders and the pickers are handed the main window. m_window is
    // reset first so they are destroyed while that window still exists.
    m_window.reset();
    m_main.reset();
}

bool Showcase::fill()
{
    // These are set before any window is built, so every scene opens as this subscriber.
    User::userid = kUser;
    User::login_time = QStringLiteral("2026-12-17 09:00:00");
    User::user_telphone = QStringLiteral("01198765432");
    User::user_price = QStringLiteral("20");
    // Every insert is chained onto ok with &&, so after the first failure no further statement
    // runs and fill() returns false.
    bool ok = m_env.exec(QStringLiteral("INSERT INTO user_mst (tel_grp, tel_no, user_id, user_name, mail_id) "
                                        "VALUES ('011', '98765432', ?, '남궁민수', 'minsu.namgung@corvella.co.kr')"),
                         {kUser});
    QSet<QString> groups;
    for (const Member &m : kMembers) {
        const QString group = QString::fromUtf8(m.group);
        // Several members share a group, so each group goes into grp_mst once, on its first
        // member.
        if (!groups.contains(group)) {
            groups.insert(group);
            ok = ok && m_env.exec(QStringLiteral("INSERT INTO grp_mst VALUES (?, ?, ?, '2026-12-01 00:00:00')"),
                                  {group, kUser, group});
        }
        const QVariantList row = {kUser, QString::fromLatin1(m.prefix), QString::fromLatin1(m.rest),
                                  QString::fromUtf8(m.name)};
        // The pictures show the program as a subscriber uses it: a number it would refuse
        // to send to has no place in them.
        ok = ok && Socket_Client::isValidReceiver(row[1].toString() + row[2].toString());
        ok = ok && m_env.exec(QStringLiteral("INSERT INTO cust_mst (user_id, tel_grp, tel_no, cust_name, mail_id, "
                                             "regi_date) VALUES (?, ?, ?, ?, 'someone.long@corvella.co.kr', "
                                             "'2026-12-01 00:00:00')"),
                              row);
        ok = ok && m_env.exec(QStringLiteral("INSERT INTO cust_grp_lst VALUES (?, ?, ?, ?, ?, '2026-12-01 00:00:00')"),
                              {kUser, row[1], row[2], group, row[3]});
    }
    // Code group 100 holds the anniversary kinds that memo_mst refers to by code_valu. The memo
    // rows attach them to the first two members' numbers.
    const QStringList statements = {
        "INSERT INTO code_mst (code_grp, code_valu, user_id, name) VALUES ('100', '1', 'corvella01', '생일')",
        "INSERT INTO code_mst (code_grp, code_valu, user_id, name) VALUES ('100', '2', 'corvella01', '결혼기념일')",
        "INSERT INTO code_mst (code_grp, code_valu, user_id, name) VALUES ('100', '3', 'corvella01', '입사기념일')",
        "INSERT INTO code_mst (code_grp, code_valu, user_id, name) VALUES ('300', '1', 'corvella01', '30930')",
        "INSERT INTO memo_mst (user_id, tel_grp, tel_no, memo_date, code_grp, code_valu) "
        "VALUES ('corvella01', '011', '12345678', '1980-12-24', '100', '2')",
        "INSERT INTO memo_mst (user_id, tel_grp, tel_no, memo_date, code_grp, code_valu) "
        "VALUES ('corvella01', '011', '12345678', '1955-01-05', '100', '1')",
        "INSERT INTO memo_mst (user_id, tel_grp, tel_no, memo_date, code_grp, code_valu) "
        "VALUES ('corvella01', '016', '98765432', '2001-12-28', '100', '3')",
    };
    for (const QString &statement : statements) {
        ok = ok && m_env.exec(statement);
    }
    // Reservations, and sent messages in every state and kind.
    const QString log = QStringLiteral(
        "INSERT INTO msg_mst (user_id, grp_name, tel_grp, tel_no, sender_no, regi_date, cust_name, msg, send_type, "
        "send_flag, recv_flag, stat, resv_time, regi_time, send_time, send_no) "
        "VALUES (?, ?, ?, ?, '01198765432', '20261217', ?, ?, ?, '1', ?, ?, ?, ?, ?, ?)");
    const QString text = QStringLiteral("생일 축하드립니다! 행복한 하루 되세요 *^^*");
    int sendNo = 1;
    for (const Member &m : kMembers) {
        // sendNo cycles the kind through 1, 2, 0. The first member gets kind 1 and recv 1, the
        // second kind 2 and recv 2, the third kind 0 and recv 1.
        const QString kind = QString::number(sendNo % 3);
        const QString recv = QString::number(sendNo % 3 == 2 ? 2 : 1);
        // Kind 0 rows get a null resv_time and a send time equal to the registration time. The
        // other kinds carry a reservation, and their send time is that reservation.
        const QVariant reserved = kind == QLatin1String("0") ? QVariant(QMetaType::fromType<QString>())
                                                             : QVariant(QStringLiteral("2026-12-24 09:30:00"));
        ok = ok &&
             m_env.exec(log, {kUser, QString::fromUtf8(m.group), QString::fromLatin1(m.prefix),
                              QString::fromLatin1(m.rest), QString::fromUtf8(m.name), text, kind, recv,
                              QStringLiteral("2"), reserved, QStringLiteral("2026-12-17 09:41:07"),
                              reserved.isNull() ? QVariant(QStringLiteral("2026-12-17 09:41:07")) : reserved, sendNo});
        ++sendNo;
    }
    return ok;
}

QStringList Showcase::scenes()
{
    return kScenes;
}

Corvella &Showcase::mainWindow()
{
    // The main window is created on first use and kept. Every main-* scene, and every window that
    // is handed the main window, shares one instance with the same field contents.
    if (!m_main) {
        m_main = std::make_unique<Corvella>();
        m_main->setBalance(QStringLiteral("1234500"));
        m_main->msg_jtxt_sender()->setText(QStringLiteral("01198765432"));
        // These are three receivers, each a prefix and rest taken from kMembers, with a comma
        // after each.
        m_main->msg_jtxt_reciever()->setText(QStringLiteral("01112345678,01698765432,01955556666,"));
        // Long enough for three pieces, so the counters show three-digit bytes.
        m_main->msg_jtxta_message()->setPlainText(
            QStringLiteral("[n]님, 생일 축하드립니다! 행복한 하루 되세요 *^^* 늘 건강하시고 하시는 일 모두 잘 "
                           "되시기를 바랍니다. 다음 주 모임에서 뵙겠습니다. 감사합니다 ^^"));
    }
    return *m_main;
}

namespace {

// Lets the views lay out their rows and decide on their scroll bars, which they do
// on timers after the window is shown.
void settle()
{
    QElapsedTimer clock;
    clock.start();
    // The loop always runs a full 100 ms, however soon events run out, and each processEvents call
    // is capped at 20 ms.
    while (clock.elapsed() < 100) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

} // namespace

QWidget *Showcase::keep(QWidget *window)
{
    // Resetting m_window deletes the previous scene window before the new one is shown.
    m_window.reset(window);
    window->show();
    settle();
    return window;
}

QWidget *Showcase::open(const QString &scene)
{
    // Each scene starts with no other window on screen: the previous scene window is deleted and
    // the main window is hidden.
    m_window.reset();
    if (m_main) {
        m_main->hide();
    }
    if (scene == QLatin1String("signin")) {
        return keep(new Login_Form);
    }
    if (scene == QLatin1String("terms")) {
        return keep(new Promise);
    }
    if (scene == QLatin1String("registration")) {
        return keep(new Member_Reg);
    }
    if (scene == QLatin1String("personal-data")) {
        // create() may return null. The scene then yields nullptr and nothing is kept.
        std::unique_ptr<Member_Modify> dialog = Member_Modify::create();
        return dialog ? keep(dialog.release()) : nullptr;
    }
    if (scene == QLatin1String("password-recovery")) {
        return keep(new Search_passwd1);
    }
    if (scene == QLatin1String("password-hint")) {
        return keep(new Confirm_passwd1(QStringLiteral("비밀번호 확인"), QStringLiteral("어릴 적 살던 동네 이름은?"),
                                        QStringLiteral("8001011234567"), QStringLiteral("남궁민수")));
    }
    if (scene.startsWith(QLatin1String("main-"))) {
        Corvella &main = mainWindow();
        // main-message and main-sending open the same card. They differ only in the progress
        // widgets set below.
        const QMap<QString, void (Corvella::*)()> cards = {
            {QStringLiteral("main-info"), &Corvella::cm_jbtnInfo_actionPerformed},
            {QStringLiteral("main-message"), &Corvella::cm_jbtn_message_actionPerformed},
            {QStringLiteral("main-sending"), &Corvella::cm_jbtn_message_actionPerformed},
            {QStringLiteral("main-addressbook"), &Corvella::cm_jbtn_grou_mag_actionPerformed},
            {QStringLiteral("main-history"), &Corvella::cm_jbtnList_actionPerformed},
            {QStringLiteral("main-settings"), &Corvella::cm_jbtn_funtion_actionPerformed},
        };
        // An unknown main-* name returns nullptr without showing the main window.
        if (!cards.contains(scene)) {
            return nullptr;
        }
        (main.*cards.value(scene))();
        // Half way through a send: the progress text and bar over the card's title.
        const bool sending = scene == QLatin1String("main-sending");
        // The main window is reused between scenes, so every card other than main-sending hides
        // the label and bar again and resets the bar to 0.
        main.findChild<QLabel *>(QStringLiteral("msg_jl_progress"))->setVisible(sending);
        auto *bar = main.findChild<QProgressBar *>(QStringLiteral("msg_jp_bar"));
        bar->setValue(sending ? 40 : 0);
        bar->setVisible(sending);
        main.show();
        settle();
        // The main window is deliberately not put in m_window, which would delete it. The next
        // open() only hides it.
        return &main;
    }
    if (scene == QLatin1String("reminders")) {
        return keep(new Notice_Form(QStringLiteral("기념일 알림목록/ 공지사항"), &mainWindow()));
    }
    if (scene == QLatin1String("recipient-picker")) {
        auto *picker = new Receiver_Select_Form;
        // setParent_ is given the main window, which mainWindow() creates here if no main-* scene
        // has run yet.
        picker->setParent_(&mainWindow());
        // Everybody picked: the root "전체" added.
        picker->tree()->setCurrentIndex(picker->tree()->model()->index(0, 0, picker->tree()->rootIndex()));
        picker->jbtnAdd_actionPerformed();
        return keep(picker);
    }
    if (scene == QLatin1String("emoticon-picker")) {
        auto *picker = new EmoSpec_Form;
        picker->setParent_(&mainWindow());
        return keep(picker);
    }
    if (scene == QLatin1String("anniversary-register")) {
        return keep(new Memorial_Form);
    }
    // An unknown scene name returns nullptr, after the previous window has been closed and the
    // main window hidden.
    return nullptr;
}
