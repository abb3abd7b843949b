/*
 * Builds the fixed layout that registration and personal-data change share, and the checks both
 * run. The constructor places a title banner, labelled rows at fixed y positions, the sex radio
 * pair, the carrier combo, the OK and Cancel buttons and the digit filters. The subclasses add
 * their own buttons on kIdRow and kResidentRow and connect OK themselves, while Cancel and the
 * close box both reject here. Each check helper shows its warning through fail and returns false,
 * so a handler can stop with a single return. sex() and phone() turn the controls into request
 * text.
 */
#include "memberform.h"

#include "digitfieldguard.h"
#include "imagebutton.h"
#include "seams.h"
#include "socket_client_log.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

const QColor kDarkGrey(64, 64, 64);
const QColor kRed(255, 0, 0);
constexpr int kLabelLeft = 10;
constexpr int kLabelWidth = 82;
constexpr int kRowHeight = 20;

// The keys every digit filter of the form lets through besides digits.
const QSet<int> kEditingKeys = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Backspace};

} // namespace

MemberForm::MemberForm(const QString &title, const QSize &content, int dx, int dy, const QString &titleImage)
    : AccountDialog(title, content, dx, dy)
{
    setModal(true);
    QLabel *banner = imageLabel(titleImage, title, this);
    banner->setGeometry(0, 0, content.width(), 40);

    const auto row = [this](const QString &text, int y) {
        label(text, QRect(kLabelLeft, y, kLabelWidth, kRowHeight), kDarkGrey);
    };
    row(QStringLiteral("이        름"), 48);
    jtxt_name = field("jtxt_name", QRect(kFieldLeft, 48, 100, kRowHeight));
    jrb_man = new QRadioButton(QStringLiteral("남"), this);
    jrb_man->setObjectName(QStringLiteral("jrb_man"));
    jrb_man->setGeometry(205, 48, 44, kRowHeight);
    jrb_woman = new QRadioButton(QStringLiteral("여"), this);
    jrb_woman->setObjectName(QStringLiteral("jrb_woman"));
    jrb_woman->setGeometry(251, 48, 44, kRowHeight);
    // Grouping makes the two radio buttons exclusive, so at most one is checked; checkSex requires
    // that one is.
    auto *sexes = new QButtonGroup(this);
    sexes->addButton(jrb_man);
    sexes->addButton(jrb_woman);

    row(QStringLiteral("아이디"), kIdRow);
    jtxt_id = field("jtxt_id", QRect(kFieldLeft, kIdRow, 100, kRowHeight));

    row(QStringLiteral("비밀번호"), 112);
    jtxt_passwd = field("jtxt_passwd", QRect(kFieldLeft, 112, 100, kRowHeight));
    jtxt_passwd->setEchoMode(QLineEdit::Password);
    label(QStringLiteral("(6자리 이상)"), QRect(200, 112, 110, kRowHeight), kRed, 11);
    row(QStringLiteral("비밀번호확인"), 136);
    jtxt_passwd2 = field("jtxt_passwd2", QRect(kFieldLeft, 136, 100, kRowHeight));
    jtxt_passwd2->setEchoMode(QLineEdit::Password);
    label(QStringLiteral("(비밀번호재입력)"), QRect(200, 136, 110, kRowHeight), kRed, 11);
    row(QStringLiteral("비밀번호힌트"), 160);
    JtxtHint = field("JtxtHint", QRect(kFieldLeft, 160, 200, kRowHeight));
    row(QStringLiteral("힌트정답"), 184);
    JtxtAns = field("JtxtAns", QRect(kFieldLeft, 184, 200, kRowHeight));
    row(QStringLiteral("E-MAIL"), 208);
    jtxt_email = field("jtxt_email", QRect(kFieldLeft, 208, 200, kRowHeight));

    row(QStringLiteral("주민등록번호"), kResidentRow);
    jtxt_res1 = field("jtxt_res1", QRect(kFieldLeft, kResidentRow, 60, kRowHeight));
    label(QStringLiteral("--"), QRect(157, kResidentRow, 12, kRowHeight), kDarkGrey);
    jtxt_res2 = field("jtxt_res2", QRect(171, kResidentRow, 70, kRowHeight));

    row(QStringLiteral("휴대폰번호"), 256);
    jcb_phone = new QComboBox(this);
    jcb_phone->setObjectName(QStringLiteral("jcb_phone"));
    jcb_phone->addItems({QStringLiteral("011"), QStringLiteral("016"), QStringLiteral("017"), QStringLiteral("018"),
                         QStringLiteral("019")});
    jcb_phone->setGeometry(kFieldLeft, 256, 56, kRowHeight);
    jtxt_phone = field("jtxt_phone", QRect(155, 256, 86, kRowHeight));

    JButton4 = new ImageButton(QStringLiteral("qv_login_but01.gif"), QStringLiteral("qv_login_but01a.gif"),
                               QStringLiteral("확인"), this);
    JButton4->setObjectName(QStringLiteral("JButton4"));
    JButton3 = new ImageButton(QStringLiteral("qv_login_but03.gif"), QStringLiteral("qv_login_but03a.gif"),
                               QStringLiteral("취소"), this);
    JButton3->setObjectName(QStringLiteral("JButton3"));
    // Two 52-pixel buttons with a 6-pixel gap span 110 pixels and are centred. For the
    // registration form's 327-pixel width, (327 − 110) / 2 = 108, so OK sits at x 108 and Cancel
    // at 166, both at y 343 − 36 = 307.
    const int buttonsLeft = (content.width() - 110) / 2;
    JButton4->setGeometry(buttonsLeft, content.height() - 36, 52, 24);
    JButton3->setGeometry(buttonsLeft + 58, content.height() - 36, 52, 24);

    // Each filter gets kEditingKeys so arrows and backspace still work in a digits-only field.
    new DigitFieldGuard(jtxt_phone, kEditingKeys, QStringLiteral("전화번호를 입력하세요"));
    // Kept in m_res1Guard so a subclass can add the first half's length rule; the second half's
    // rule is set just below for both dialogs.
    m_res1Guard = new DigitFieldGuard(jtxt_res1, kEditingKeys, QStringLiteral("숫자를 입력하세요"));
    auto *res2Guard = new DigitFieldGuard(jtxt_res2, kEditingKeys, QStringLiteral("숫자를  입력하세요"));
    res2Guard->setFullFieldRule(7, QStringLiteral("7자리를 입력하세요"));

    // Only Cancel is wired here; OK is connected by each subclass to its own handler.
    connect(JButton3, &QPushButton::clicked, this, &MemberForm::JButton3_actionPerformed);
}

QLineEdit *MemberForm::field(const char *name, const QRect &bounds)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(bounds);
    return edit;
}

void MemberForm::JButton3_actionPerformed()
{
    reject();
}

void MemberForm::MemberReg_windowClosing()
{
    reject();
}

void MemberForm::closeEvent(QCloseEvent *event)
{
    // The close is accepted and then turned into a reject, so closing by the window box ends the
    // dialog the same way Cancel does.
    event->accept();
    MemberReg_windowClosing();
}

// Returns false so callers can write return fail(...); without a focus widget the cursor stays
// where it was.
bool MemberForm::fail(const QString &text, QWidget *focus)
{
    MessageBoxes::warning(this, text, true);
    if (focus) {
        focus->setFocus();
    }
    return false;
}

bool MemberForm::checkSex()
{
    if (!jrb_man->isChecked() && !jrb_woman->isChecked()) {
        return fail(QStringLiteral("성별을 구분하세요"));
    }
    return true;
}

bool MemberForm::checkPasswordRows()
{
    if (jtxt_passwd->text().isEmpty()) {
        return fail(QStringLiteral("사용할 비밀번호를 입력하세요"), jtxt_passwd);
    }
    // Only the confirmation's length is tested, but with the equality test that follows, a
    // password shorter than six still fails one of the two checks.
    if (jtxt_passwd2->text().size() < 6) {
        return fail(QStringLiteral("비밀번호는 6자리 이상 입력하세요"), jtxt_passwd2);
    }
    if (jtxt_passwd->text() != jtxt_passwd2->text()) {
        return fail(QStringLiteral("비밀번호가 틀립니다 다시 입력하세요"), jtxt_passwd);
    }
    if (JtxtHint->text().isEmpty()) {
        return fail(QStringLiteral("비밀번호 힌트를 입력하세요"), JtxtHint);
    }
    if (JtxtAns->text().isEmpty()) {
        return fail(QStringLiteral("비밀번호 힌트정답을 입력하세요"), JtxtAns);
    }
    if (jtxt_email->text().isEmpty()) {
        return fail(QStringLiteral("E-MAIL를 입력하세요"), jtxt_email);
    }
    return true;
}

bool MemberForm::checkPhone()
{
    if (jtxt_phone->text().isEmpty()) {
        return fail(QStringLiteral("전화번호를 입력하세요"), jtxt_phone);
    }
    return true;
}

// Stops at the first field that isSendable rejects, so only one notice appears and that field gets
// the focus.
bool MemberForm::checkSendable(const QList<QLineEdit *> &fields)
{
    for (QLineEdit *edit : fields) {
        if (!Socket_Client_log::isSendable(edit->text())) {
            MessageBoxes::notice(this, QStringLiteral("&, = 문자는 사용할 수 없습니다."));
            edit->setFocus();
            return false;
        }
    }
    return true;
}

bool MemberForm::checkFits(const std::function<void(Socket_Client_log &)> &request)
{
    // The request callable is handed to fits, which decides whether it fits; this helper only
    // turns a no into the notice.
    if (Socket_Client_log::fits(request)) {
        return true;
    }
    MessageBoxes::tooLongToSend(this);
    return false;
}

QString MemberForm::sex() const
{
    // Anything but a checked man button yields the other value, so this relies on checkSex having
    // passed.
    return jrb_man->isChecked() ? QStringLiteral("남") : QStringLiteral("여");
}

QString MemberForm::phone() const
{
    // Prefix and number are joined with no separator, e.g. "016" and "1234567" give "0161234567".
    return jcb_phone->currentText() + jtxt_phone->text();
}
