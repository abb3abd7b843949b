/*
 * Runs the sign-in window. start() first checks the local database and, when it cannot be used,
 * shows where the data source and file were looked for, what is wrong and what to do, then ends
 * the process. Otherwise the window is built, the installed release date is compared with the
 * server's (possibly handing over to the updater), and the window is shown. setLogin then
 * validates the fields, asks the server, records the member row, runs LoginDownload and hands over
 * to the main window. The All_DataBase member db is shared by the release check, the member row
 * and the download.
 */
#include "login_form.h"

#include "corvella.h"
#include "databasecheck.h"
#include "fonts.h"
#include "imagebutton.h"
#include "images.h"
#include "logindownload.h"
#include "member_modify.h"
#include "member_reg.h"
#include "notice_form.h"
#include "promise.h"
#include "search_passwd1.h"
#include "seams.h"
#include "settings.h"
#include "socket_client_log.h"
#include "trace.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QUrl>

namespace {

// Shown whenever the server answers "no", including when the request could not be built at all.
const QString kCheckIdAndPassword = QStringLiteral("ID와 비밀번호를 확인하세요");

// Gives the label an object name so each caption can be looked up by name like the other controls.
QLabel *captionLabel(const QString &image, const QString &text, QWidget *parent, const QString &name)
{
    QLabel *label = imageLabel(image, text, parent);
    label->setObjectName(name);
    return label;
}

// What the check found, and what the subscriber can do about it.
QString problemText(const DatabaseCheck &check)
{
    using Problem = DatabaseCheck::Problem;
    // Read once so every message that names the data source names the same one.
    const QString source = All_DataBase::dataSource();
    switch (check.problem) {
    case Problem::None:
        // Falls through to the empty string at the end, which localDatabaseUsable never asks for
        // because it returns early on None.
        break;
    case Problem::NotRegistered:
        return QStringLiteral("이 파일에 \"%1\"이(가) 등록되어 있지 않습니다. tools/setup.sh로 등록하세요.").arg(source);
    case Problem::NoDatabaseFile:
        return QStringLiteral("이 파일의 \"%1\" 항목에 데이터베이스 파일(Database)이 지정되어 있지 않습니다. "
                              "그 항목에 Database=데이터베이스 파일의 경로를 적으세요.")
            .arg(source);
    case Problem::Missing:
        return QStringLiteral("데이터베이스 파일이 없습니다. tools/setup.sh를 실행하면 새로 만듭니다.");
    case Problem::DanglingLink:
        // When the link found is not the database file itself, a folder on the way to the file is
        // the link, so the message names that folder and its missing target instead.
        if (check.link != check.databaseFile) {
            return QStringLiteral("데이터베이스 파일로 가는 길의 폴더 %1은(는) 심볼릭 링크인데, 그 링크가 가리키는 "
                                  "%2이(가) 없습니다. 그 폴더를 그 자리에 되돌려 놓거나, 링크를 지운 뒤 "
                                  "tools/setup.sh를 다시 실행하면 새로 만듭니다.")
                .arg(check.link, check.linkTarget);
        }
        return QStringLiteral("데이터베이스 파일의 경로는 심볼릭 링크인데, 그 링크가 가리키는 %1이(가) 없습니다. "
                              "데이터베이스 파일을 그 자리에 되돌려 놓거나, 링크를 지운 뒤 tools/setup.sh를 다시 "
                              "실행하면 새로 만듭니다.")
            .arg(check.linkTarget);
    case Problem::FolderInPlace:
        return QStringLiteral("데이터베이스 파일이 있어야 할 자리에 폴더가 있습니다. 그 폴더를 다른 곳으로 옮긴 뒤 "
                              "tools/setup.sh를 다시 실행하면 새 데이터베이스를 만듭니다.");
    case Problem::NotARegularFile:
        return QStringLiteral("데이터베이스 파일이 있어야 할 자리에 일반 파일이 아닌 것(이름 있는 파이프나 장치 파일 "
                              "등)이 있습니다. 그것을 다른 곳으로 옮긴 뒤 tools/setup.sh를 다시 실행하면 새 "
                              "데이터베이스를 만듭니다.");
    case Problem::Empty:
        return QStringLiteral("데이터베이스 파일이 비어 있습니다(테이블이 하나도 없습니다). "
                              "tools/setup.sh를 실행하면 새로 만듭니다.");
    case Problem::NotADatabase:
        return QStringLiteral("이 파일은 데이터베이스가 아니거나 손상되었습니다. "
                              "이 파일을 다른 곳으로 옮긴 뒤 tools/setup.sh를 다시 실행하면 새 데이터베이스를 만듭니다.");
    case Problem::Unreadable:
        return QStringLiteral("이 파일을 읽을 수 없습니다(읽기 권한이 없습니다). 파일의 권한을 고치거나, "
                              "이 파일을 다른 곳으로 옮긴 뒤 tools/setup.sh를 다시 실행하세요.");
    case Problem::NotWritable:
        return QStringLiteral("이 파일에 쓸 수 없습니다(쓰기 권한이 없습니다). 보낸 메시지를 기록할 수 없으므로 "
                              "시작하지 않습니다. 이 파일에 쓰기 권한을 주거나, "
                              "이 파일을 다른 곳으로 옮긴 뒤 tools/setup.sh를 다시 실행하세요.");
    case Problem::FolderNotWritable:
        return QStringLiteral("이 파일이 있는 폴더에 쓸 수 없습니다(쓰기 권한이 없습니다): %1\n"
                              "데이터베이스는 이 폴더에 작업 파일(저널)을 만들므로, 보낸 메시지를 기록할 수 없어 "
                              "시작하지 않습니다. 이 폴더에 쓰기 권한을 준 뒤 다시 시작하세요.")
            .arg(check.databaseFolder);
    case Problem::InUse:
        return QStringLiteral("다른 프로그램이 이 파일을 사용하고 있습니다(파일이 잠겨 있습니다). "
                              "그 프로그램을 닫은 뒤 다시 시작하세요.");
    case Problem::DiskFull:
        return QStringLiteral("이 파일이 있는 디스크가 가득 찼습니다. 보낸 메시지를 기록할 수 없으므로 "
                              "시작하지 않습니다. 디스크의 공간을 비운 뒤 다시 시작하세요.");
    case Problem::IoError:
        return QStringLiteral("이 파일을 읽거나 쓰는 중에 입출력 오류가 났습니다(디스크나 파일 시스템의 고장입니다). "
                              "보낸 메시지를 기록할 수 없으므로 시작하지 않습니다. "
                              "디스크와 파일 시스템을 점검한 뒤 다시 시작하세요.");
    case Problem::MissingParts: {
        QStringList lines;
        // Missing tables and missing columns are reported on separate lines, so a check that finds
        // both lists both.
        if (!check.missingTables.isEmpty()) {
            lines << QStringLiteral("프로그램의 테이블이 없습니다: ") + check.missingTables.join(QStringLiteral(", "));
        }
        // Missing columns cannot be added by the setup script, so only then does the advice become
        // moving the file aside; with tables alone missing, setup adds them and keeps the data.
        if (!check.missingColumns.isEmpty()) {
            lines << QStringLiteral("프로그램이 쓰는 열이 없습니다: ") + check.missingColumns.join(QStringLiteral(", "));
            lines << QStringLiteral("이 파일은 고칠 수 없습니다. "
                                    "이 파일을 다른 곳으로 옮긴 뒤 tools/setup.sh를 다시 실행하면 새 데이터베이스를 "
                                    "만듭니다.");
        } else {
            lines << QStringLiteral("tools/setup.sh를 실행하면 빠진 테이블을 추가합니다(있는 데이터는 그대로 둡니다).");
        }
        return lines.join(QLatin1Char('\n'));
    }
    case Problem::Unusable:
        return QStringLiteral("이 파일을 열거나 읽을 수 없습니다. 데이터 원본의 드라이버(Driver)와, "
                              "이 파일과 그 폴더의 권한을 확인하세요.");
    }
    return QString();
}

// Without the local database nothing sent or charged would be recorded, so the
// program refuses to go on and says where the data source and its file are looked
// for, what is wrong with them and what to do.
bool localDatabaseUsable()
{
    // The check runs before any window exists, so its box has no parent.
    const DatabaseCheck check = DatabaseCheck::run();
    if (check.problem == DatabaseCheck::Problem::None) {
        return true;
    }
    QString text = QStringLiteral("로컬 데이터베이스(데이터 원본 \"%1\")를 사용할 수 없어 프로그램을 종료합니다.\n"
                                  "데이터 원본 설정 파일: %2\n")
                       .arg(All_DataBase::dataSource(), check.dataSourceFile);
    // The file line is left out when the check never got as far as finding a file, for example
    // when the data source is not registered.
    if (!check.databaseFile.isEmpty()) {
        text += QStringLiteral("데이터베이스 파일: %1\n").arg(check.databaseFile);
    }
    MessageBoxes::warning(nullptr, text + problemText(check));
    // A status of 1 marks the refusal as a failed start; start() then returns null rather than a
    // window.
    ProcessExit::instance().exit(1);
    return false;
}

} // namespace

Login_Form *Login_Form::start()
{
    if (!localDatabaseUsable()) {
        return nullptr;
    }
    // The window owns itself; handOver later hides it and schedules its deletion.
    auto *login = new Login_Form;
    // Showing after construction lets setVisible see frameSizeAdjusted, which checkReleaseDate may
    // have set while the constructor ran.
    login->show();
    return login;
}

Login_Form::Login_Form(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Login_Form"));
    // The controls exist before checkReleaseDate, so a warning box or the updater hand-off happens
    // with the window already built.
    buildControls();
    checkReleaseDate();
}

void Login_Form::buildControls()
{
    setWindowTitle(QStringLiteral("로그인"));
    useInterfaceFont(this);
    setWindowIcon(QIcon(Images::pixmap(QStringLiteral("icon/bar_icon_main.gif"))));
    // Every control below is placed by absolute coordinates inside this fixed 172 by 241 area, so
    // changing the size means moving them too.
    setFixedSize(172, 241);
    setAutoFillBackground(true);
    // The window background is filled with the palette's Window colour; autoFillBackground above
    // makes that colour actually paint.
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(188, 236, 142));
    setPalette(background);

    JLabel1 = captionLabel(QStringLiteral("qv_login_logo.gif"), QStringLiteral("Corvella"), this, QStringLiteral("JLabel1"));
    JLabel1->setGeometry(0, 0, 172, 84);
    JLabel2 = captionLabel(QStringLiteral("qv_login_user.gif"), QStringLiteral("아이디"), this, QStringLiteral("JLabel2"));
    JLabel2->setGeometry(6, 92, 52, 20);
    JLabel3 = captionLabel(QStringLiteral("qv_login_pass.gif"), QStringLiteral("비밀번호"), this, QStringLiteral("JLabel3"));
    JLabel3->setGeometry(6, 118, 52, 20);

    jtxt_User_ID = new QLineEdit(this);
    jtxt_User_ID->setObjectName(QStringLiteral("jtxt_User_ID"));
    jtxt_User_ID->setGeometry(62, 92, 104, 20);
    jbtn_pawd = new QLineEdit(this);
    jbtn_pawd->setObjectName(QStringLiteral("jbtn_pawd"));
    jbtn_pawd->setEchoMode(QLineEdit::Password);
    jbtn_pawd->setGeometry(62, 118, 104, 20);

    const auto button = [this](const QString &image, const QString &text, const QString &name) {
        // Each button takes two images, the name with ".gif" and with "a.gif", plus a caption
        // text.
        auto *b = new ImageButton(image + QStringLiteral(".gif"), image + QStringLiteral("a.gif"), text, this);
        b->setObjectName(name);
        return b;
    };
    jbtn_confirm = button(QStringLiteral("qv_login_but01"), QStringLiteral("로그인"), QStringLiteral("jbtn_confirm"));
    jbtn_confirm->setGeometry(6, 146, 52, 24);
    jbtn_reg = button(QStringLiteral("qv_login_but02"), QStringLiteral("가입"), QStringLiteral("jbtn_reg"));
    jbtn_reg->setGeometry(60, 146, 52, 24);
    jbtn_cancel = button(QStringLiteral("qv_login_but03"), QStringLiteral("취소"), QStringLiteral("jbtn_cancel"));
    jbtn_cancel->setGeometry(114, 146, 52, 24);
    for (ImageButton *b : {jbtn_confirm, jbtn_reg, jbtn_cancel}) {
        // With tab focus only, clicking a button leaves the keyboard focus in the ID or password
        // field.
        b->setFocusPolicy(Qt::TabFocus);
    }
    JButton1 = button(QStringLiteral("qv_login_but04"), QStringLiteral("비밀번호를 잊으셨나요?"), QStringLiteral("JButton1"));
    JButton1->setGeometry(6, 176, 160, 22);

    JLabel4 = captionLabel(QStringLiteral("qv_login_foot.gif"), QStringLiteral("www.corvella.co.kr"), this,
                           QStringLiteral("JLabel4"));
    JLabel4->setGeometry(0, 205, 172, 36);
    JLabel4->setToolTip(QStringLiteral("회사홈페이지로 이동합니다"));
    JLabel4->setCursor(Qt::PointingHandCursor);
    // A label emits no clicks, so the window filters its events and treats a mouse release on it
    // as a click.
    JLabel4->installEventFilter(this);

    connect(jbtn_confirm, &QPushButton::clicked, this, &Login_Form::jbtnConfirm_actionPerformed);
    connect(jbtn_reg, &QPushButton::clicked, this, &Login_Form::jbtnReg_actionPerformed);
    connect(jbtn_cancel, &QPushButton::clicked, this, &Login_Form::jbtnCancel_actionPerformed);
    connect(JButton1, &QPushButton::clicked, this, &Login_Form::JButton1_actionPerformed);
    // Enter signs in from the password field only.
    connect(jbtn_pawd, &QLineEdit::returnPressed, this, &Login_Form::setLogin);
}

void Login_Form::warn(const QString &text)
{
    // Boxes are parented to this window so they stand over it.
    MessageBoxes::warning(this, text);
}

void Login_Form::checkReleaseDate()
{
    // A fresh client is used for this single version request.
    Socket_Client_log client;
    const QString serverDate = client.setReceive_version();
    // An empty reply means the server gave no release date; the box is shown and no update is
    // attempted.
    if (serverDate.isEmpty()) {
        // The flag makes the first show place the window at (50, 50) instead of centring it,
        // because a start-up box has already appeared.
        frameSizeAdjusted = true;
        warn(MessageBoxes::maintenanceText());
        return;
    }
    const QString installedDate = db.getVersion_date();
    // Null, not merely empty, is the case handled here; an empty installed date goes on to the
    // comparison and sorts before any non-empty server date.
    if (installedDate.isNull()) {
        frameSizeAdjusted = true;
        warn(MessageBoxes::maintenanceText());
        return;
    }
    // Plain code-unit order, as the release dates are compared on the server too.
    if (QString::compare(installedDate, serverDate, Qt::CaseSensitive) < 0) {
        startUpdater();
    }
}

void Login_Form::startUpdater()
{
    // The updater runs detached with no arguments so it can replace the client after this process
    // has gone.
    if (!ProgramLauncher::instance().startDetached(Settings::updaterPath(), {})) {
        Trace::line(QStringLiteral("Exception~~~"));
        warn(QStringLiteral("업데이트 프로그램을 실행할 수 없습니다."));
        // Status 1 when the updater could not be started, 0 below when it was, ending this client
        // in both cases.
        ProcessExit::instance().exit(1);
        return;
    }
    Trace::line(QStringLiteral("클라이언트를 업데이트합니다."));
    ProcessExit::instance().exit(0);
}

void Login_Form::setVisible(bool visible)
{
    // Placement happens only on the first show; later hides and shows keep wherever the window was
    // moved.
    if (visible && !m_shownOnce) {
        m_shownOnce = true;
        if (frameSizeAdjusted) {
            move(50, 50);
        } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            // Centres the frame, decorations included, on the primary screen; for a 1920 by 1080
            // screen and a 172 by 241 frame this moves to (874, 419).
            move((area.width() - frameGeometry().width()) / 2, (area.height() - frameGeometry().height()) / 2);
        }
    }
    QWidget::setVisible(visible);
}

std::optional<Login_Form::MemberRecord> Login_Form::parseMemberRecord(const QString &reply)
{
    const QStringList pieces = reply.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    // At least nine '&'-separated pieces are needed, the first must be "yes", and the phone in the
    // second must have at least three characters, because its first three are split off as the
    // prefix later. Empty pieces are dropped, so an empty field shifts the positions.
    if (pieces.size() < 9 || pieces[0] != QLatin1String("yes") || pieces[1].size() < 3) {
        return std::nullopt;
    }
    // Positions 1, 3, 4, 5, 7 and 8 are read in that order into phone, name, email, balance, login
    // time and price; positions 2 and 6 are not used.
    return MemberRecord{pieces[1], pieces[3], pieces[4], pieces[5], pieces[7], pieces[8]};
}

void Login_Form::setLogin()
{
    const QString id = jtxt_User_ID->text();
    const QString password = jbtn_pawd->text();
    // The ID is checked first, so with both fields empty only the ID warning appears and focus
    // goes there.
    if (id.isEmpty()) {
        warn(QStringLiteral("ID를 입력하세요"));
        jtxt_User_ID->setFocus();
        return;
    }
    if (password.isEmpty()) {
        warn(QStringLiteral("비밀번호를 입력하세요"));
        jbtn_pawd->setFocus();
        return;
    }
    // An ID or password that could change the request's structure, or that is too
    // long for one request, is none the server could have issued: a wrong one.
    QString reply;
    const auto request = [&](Socket_Client_log &client) { reply = client.setReceiver_Data(id, password); };
    if (Socket_Client_log::fits(request)) {
        Socket_Client_log client;
        request(client);
    } else {
        // Treated exactly like the server's own "no", so the user sees the same
        // wrong-ID-or-password box.
        reply = QStringLiteral("no");
    }
    // An empty reply means no answer from the server; the password is kept so the user can simply
    // retry.
    if (reply.isEmpty()) {
        warn(MessageBoxes::maintenanceText());
        jbtn_pawd->setFocus();
        return;
    }
    if (reply == QLatin1String("no")) {
        warn(kCheckIdAndPassword);
        // Only the password is cleared; the ID stays for the next attempt.
        jbtn_pawd->clear();
        jbtn_pawd->setFocus();
        return;
    }
    const std::optional<MemberRecord> member = parseMemberRecord(reply);
    if (!member) {
        // An answer that is neither empty, "no" nor a full record is only traced, and no box is
        // shown.
        Trace::line(QStringLiteral("로그인 응답을 해석할 수 없습니다."));
        return;
    }
    // The ID sent to the server is the raw text, while the stored user ID is trimmed, and
    // recordMember and the download both read this trimmed value.
    User::userid = id.trimmed();
    User::login_time = member->loginTime;
    User::user_price = member->price;
    recordMember(*member);
    LoginDownload download(db);
    // The phone is split as three plus the rest, so "01012345678" gives "010" and "12345678". When
    // the download ends the sign-in, this window stays open and no main window is made.
    if (!download.run(member->phone.left(3), member->phone.mid(3), User::userid)) {
        return;
    }

    handOver(*member);
}

// The main window is built before this window goes, so a window always remains.
void Login_Form::handOver(const MemberRecord &member)
{
    auto *main = new Corvella;
    // The main window gets the modify dialog's opener as a function, so it can open the
    // personal-data form without building one itself.
    main->setPersonalDataOpener(&Member_Modify::openModal);
    main->setVisible(true);
    // Called before the sender field and balance are filled, so those values are set after
    // whatever that action displays.
    main->cm_jbtnInfo_actionPerformed();
    main->msg_jtxt_sender()->setText(member.phone);
    // Stored globally only after the sign-in has reached the hand-over.
    User::user_telphone = member.phone;
    main->setBalance(member.balance);
    // Subscribers receive the main window while this window still exists; it is hidden and
    // scheduled for deletion only afterwards.
    emit signedIn(main);
    hide();
    deleteLater();
    // The reminder window comes last; when it cannot be built the road ends without it.
    try {
        // The notice window is parented to the main window, so it lives and goes with it rather
        // than with this window.
        auto *notice = new Notice_Form(QStringLiteral("기념일 알림목록/ 공지사항"), main);
        notice->setVisible(true);
    } catch (const std::exception &error) {
        Trace::error(QStringLiteral("기념일 알림 창을 열 수 없습니다: ") + QString::fromLocal8Bit(error.what()));
    }
}

// The member table keeps one row per ID: a number changed on the server updates
// that row instead of adding a second one.
void Login_Form::recordMember(const MemberRecord &member)
{
    const QString tel_grp = member.phone.left(3);
    const QString tel_no = member.phone.mid(3);
    // Any answer other than "0" leaves the member table untouched.
    if (db.checkUser(tel_grp, tel_no, User::userid) != QLatin1String("0")) {
        return;
    }
    // An empty first phone entry means no member row yet, so one is added; otherwise the existing
    // row is rewritten with the server's phone, name and e-mail.
    if (db.get_PhoneNum()[0].isEmpty()) {
        db.setMember_reg(tel_grp, tel_no, User::userid, member.name, member.email);
    } else {
        db.setMember_modify(tel_grp, tel_no, User::userid, member.name, member.email);
    }
}

void Login_Form::jbtnConfirm_actionPerformed()
{
    setLogin();
}

// The registration opens only after an agreement, once the terms dialog is gone.
void Login_Form::jbtnReg_actionPerformed()
{
    bool agreed = false;
    {
        Promise terms;
        // The terms dialog is destroyed at the end of this block, before registration opens;
        // cancelling or closing it opens nothing.
        agreed = terms.exec() == QDialog::Accepted;
    }
    if (agreed) {
        Member_Reg registration;
        registration.exec();
    }
}

// Not modal: several may be open beside this window, each gone when closed.
void Login_Form::JButton1_actionPerformed()
{
    auto *recovery = new Search_passwd1;
    // Each recovery window deletes itself when closed, so nothing here keeps a pointer to it.
    recovery->setAttribute(Qt::WA_DeleteOnClose);
    recovery->setVisible(true);
}

void Login_Form::jbtnCancel_actionPerformed()
{
    hide();
    // Cancel ends the process with status 0, the same as closing the window.
    ProcessExit::instance().exit(0);
}

void Login_Form::closeEvent(QCloseEvent *event)
{
    // The close is accepted and handled like Cancel, so closing the sign-in window always ends the
    // program.
    event->accept();
    hide();
    ProcessExit::instance().exit(0);
}

void Login_Form::JLabel4_mouseClicked()
{
    ProgramLauncher::openOrTell(this, QUrl(Settings::webBaseUrl() + QStringLiteral("/main.asp")));
}

bool Login_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == JLabel4 && event->type() == QEvent::MouseButtonRelease) {
        JLabel4_mouseClicked();
        // Only the release is consumed, so a single click opens the site once; presses and all
        // other events go on as usual.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
