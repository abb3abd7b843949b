/*
 * Runs the lost-password dialog. Both buttons first pass the typed name, ID and two resident
 * halves through readFields. The hint button asks the account server for the hint question and
 * opens Confirm_passwd1 on it. The SMS button looks up the member's phone, reads the log numbering
 * and send method from the local store, asks the server for the price, checks what would remain
 * after one message and hands a one-recipient batch to SendRun over the gateway client. Each
 * server call tells an unreachable server apart from a member that does not match.
 */
#include "search_passwd1.h"

#include "all_database.h"
#include "confirm_passwd1.h"
#include "imagebutton.h"
#include "seams.h"
#include "sendrun.h"
#include "socket_client.h"
#include "socket_client_log.h"
#include "trace.h"

#include <QLabel>
#include <QLineEdit>

namespace {

const QColor kExplanation(102, 102, 153);
const QColor kDarkGrey(64, 64, 64);
const QString kNoMatch = QStringLiteral("입력하신 정보가 일치하지 않습니다");
const QString kEnterJumin = QStringLiteral("주민등록번호를 입력하세요");
const QString kSmsText = QStringLiteral(" 고객님의 비밀번호는 [%1]입니다");

} // namespace

Search_passwd1::Search_passwd1() : AccountDialog(QStringLiteral("비밀번호 분실"), QSize(324, 305), 80, 60)
{
    setObjectName(QStringLiteral("Search_passwd1"));
    // Not modal, so the window that opened it stays usable.
    setModal(false);
    label(QStringLiteral("이름과 아이디 주민등록번호를 입력후 확인을 누르면 "), QRect(12, 10, 300, 18), kExplanation);
    label(QStringLiteral("비밀번호힌트 질문이 나옵니다"), QRect(12, 28, 300, 18), kExplanation);

    const auto field = [this](const char *name, const QRect &bounds) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(bounds);
        return edit;
    };
    label(QStringLiteral("이름"), QRect(12, 56, 90, 20), kDarkGrey);
    JtxtName = field("JtxtName", QRect(104, 56, 110, 20));
    label(QStringLiteral("아이디"), QRect(12, 82, 90, 20), kDarkGrey);
    JtxtId = field("JtxtId", QRect(104, 82, 110, 20));
    label(QStringLiteral("주민등록번호"), QRect(12, 108, 90, 20), kDarkGrey);
    JtxtJumin = field("JtxtJumin", QRect(104, 108, 60, 20));
    label(QStringLiteral("--"), QRect(166, 108, 12, 20), kDarkGrey);
    JtxtJumin2 = field("JtxtJumin2", QRect(180, 108, 70, 20));
    JButton1 = new ImageButton(QStringLiteral("qv_conbut01.gif"), QStringLiteral("qv_conbut01a.gif"),
                               QStringLiteral("확인"), this);
    JButton1->setObjectName(QStringLiteral("JButton1"));
    JButton1->setGeometry(256, 107, 60, 22);

    QLabel *separator = imageLabel(QStringLiteral("qv_pass_tl01.gif"), QString(), this);
    separator->setGeometry(0, 146, 324, 24);

    label(QStringLiteral("이름과 아이디 주민등록번호를 입력후 아래 버튼을  "), QRect(12, 180, 300, 18), kExplanation);
    label(QStringLiteral("누르면 비밀번호 힌트없이 바로 SMS으로 전송됩니다"), QRect(12, 198, 300, 18), kExplanation);
    label(QStringLiteral("(단, 사이버머니 잔액이 30원이상일때 가능합니다)"), QRect(12, 220, 300, 18), QColor(255, 0, 0),
          11);
    JButton2 = new ImageButton(QStringLiteral("qv_pass_but01.gif"), QStringLiteral("qv_pass_but01a.gif"),
                               QStringLiteral("SMS로 받기"), this);
    JButton2->setObjectName(QStringLiteral("JButton2"));
    JButton2->setGeometry(200, 262, 112, 26);

    connect(JButton1, &QPushButton::clicked, this, &Search_passwd1::JButton1_actionPerformed);
    connect(JButton2, &QPushButton::clicked, this, &Search_passwd1::JButton2_actionPerformed);
}

std::optional<Search_passwd1::Member> Search_passwd1::readFields()
{
    // Shows the warning with the beep, moves the focus and yields no member, so each check is a
    // single return.
    const auto refuse = [this](const QString &text, QLineEdit *focus) -> std::optional<Member> {
        MessageBoxes::warning(this, text, true);
        focus->setFocus();
        return std::nullopt;
    };
    // The member is built from trimmed text before the checks, so a field holding only spaces
    // counts as empty.
    const Member member{JtxtName->text().trimmed(), JtxtId->text().trimmed(),
                        JtxtJumin->text().trimmed() + JtxtJumin2->text().trimmed()};
    if (member.name.isEmpty()) {
        return refuse(QStringLiteral("이름을 입력하세요"), JtxtName);
    }
    if (member.id.isEmpty()) {
        return refuse(QStringLiteral("아이디를 입력하세요"), JtxtId);
    }
    // The halves are tested separately because member.jumin, their concatenation, is non-empty as
    // soon as either half has text.
    if (JtxtJumin->text().trimmed().isEmpty() || JtxtJumin2->text().trimmed().isEmpty()) {
        return refuse(kEnterJumin, JtxtJumin);
    }
    // The sendable test reads the raw, untrimmed text of all four fields and stops at the first
    // one refused.
    for (QLineEdit *edit : {JtxtName, JtxtId, JtxtJumin, JtxtJumin2}) {
        if (!Socket_Client_log::isSendable(edit->text())) {
            MessageBoxes::notice(this, QStringLiteral("&, = 문자는 사용할 수 없습니다."));
            edit->setFocus();
            return std::nullopt;
        }
    }
    return member;
}

// Hint road.
void Search_passwd1::JButton1_actionPerformed()
{
    const std::optional<Member> member = readFields();
    if (!member) {
        return;
    }
    Socket_Client_log client;
    const QString question = client.getPasswdHint(member->id, member->name, member->jumin);
    // Without an answer the member's data are not wrong: the server is not there.
    if (client.failed()) {
        MessageBoxes::serverUnreachable(this);
        return;
    }
    // With the server reached, an empty question means no member matches the name, ID and resident
    // number.
    if (question.isEmpty()) {
        MessageBoxes::warning(this, kNoMatch, true);
        return;
    }
    // The answer dialog runs modally on the stack and is gone once exec returns.
    Confirm_passwd1 answer(QStringLiteral("비밀번호 힌트"), question, member->jumin, member->name);
    answer.exec();
}

// SMS road.
void Search_passwd1::JButton2_actionPerformed()
{
    const std::optional<Member> member = readFields();
    if (member) {
        sendBySms(*member);
    }
}

void Search_passwd1::sendBySms(const Member &member)
{
    Socket_Client_log phoneClient;
    // The reply's first element is "n" when nothing matches; otherwise elements 0 and 1 form the
    // number, element 2 goes into the charge and element 3 is filled into the message text.
    const std::array<QString, 4> phone = phoneClient.getPhoneNum(member.id, member.name, member.jumin);
    if (phoneClient.failed()) {
        MessageBoxes::serverUnreachable(this);
        return;
    }
    if (phone[0] == QLatin1String("n")) {
        MessageBoxes::warning(this, kNoMatch, true);
        return;
    }
    // Prefix and number joined, e.g. "011" and "2345678" make "0112345678"; it serves as both
    // receiver and callback.
    const QString number = phone[0] + phone[1];
    // A known carrier prefix and a number the gateway takes as it stands.
    if (phone[3].isEmpty() || Socket_Client::getPrifix(phone[0]).isNull() || number != number.trimmed() ||
        !Socket_Client::isValidReceiver(number)) {
        Trace::line(QStringLiteral("비밀번호 찾기: 회원 전화번호 응답을 해석할 수 없습니다."));
        return;
    }
    All_DataBase db;
    // A store that cannot number the log row stops the road before anything is sent.
    const std::optional<qint64> highest = db.getMsgMst_Max();
    const QString method = db.getCodeGrp_etc(QStringLiteral("200"));
    // Either value missing stops the road with only a trace line and no message to the member.
    if (!highest || method.isEmpty()) {
        Trace::line(QStringLiteral("비밀번호 찾기: 전송번호나 전송방법을 읽을 수 없습니다."));
        return;
    }
    Socket_Client_log priceClient;
    // A separate client for the price, so its failed() is not mixed up with the phone lookup's.
    const QString price = priceClient.getPrice(member.id);
    if (priceClient.failed()) {
        MessageBoxes::serverUnreachable(this);
        return;
    }
    SendBatch batch;
    batch.charge = SendBatch::Charge{phone[2], price, phone[0], phone[1]};
    // One price, whatever the number of pieces the text goes out in.
    const std::optional<qint64> balance = batch.charge->after(1);
    // No value means the charge fields could not be read as numbers; a negative one means the
    // balance would not cover the message.
    if (!balance) {
        Trace::line(QStringLiteral("비밀번호 찾기: 잔액이나 단가가 숫자가 아닙니다."));
        return;
    }
    if (*balance < 0) {
        MessageBoxes::warning(this, QStringLiteral("잔액이 부족하여 전송할수 없습니다."));
        return;
    }
    // Send method "2" is refused with a notice and closes the dialog; only "1" goes on, and any
    // other value ends with a trace line.
    if (method == QLatin1String("2")) {
        MessageBoxes::warning(this, QStringLiteral("비밀번호는 인터넷 전송만 가능합니다"));
        close();
        return;
    }
    if (method != QLatin1String("1")) {
        Trace::line(QStringLiteral("비밀번호 찾기: 알 수 없는 전송방법 ") + method);
        return;
    }

    batch.callback = number;
    batch.sendType = QStringLiteral("0");
    // The row belongs to the typed ID and keeps the text without the password.
    batch.owner = member.id;
    batch.logPerPiece = false;
    // The recipient carries two texts that differ only in whether element 3 is filled into
    // kSmsText's placeholder.
    const SendBatch::Recipient recipient{number,
                                         member.name + kSmsText.arg(phone[3]),
                                         member.name + kSmsText.arg(QString()),
                                         QStringLiteral("없음"),
                                         member.name,
                                         1};
    // One conversation holding this single recipient; its other two members stay empty.
    batch.conversations = {SendBatch::Conversation{{recipient}, {}, {}}};
    Socket_Client gateway;
    const SendRun::Outcome outcome = SendRun(gateway, db).run(batch);
    // No accepted line counts as failure, and a busy local store is reported as well, after the
    // failure warning.
    if (outcome.accepted.isEmpty()) {
        MessageBoxes::warning(this, QStringLiteral("비밀번호 메시지 발송에 실패하였습니다. 다시 시도하세요"));
        if (outcome.databaseInUse) {
            MessageBoxes::databaseInUse(this);
        }
        return;
    }
    MessageBoxes::warning(this, QStringLiteral("비밀번호 메시지가 발송되었습니다."));
    // On success, the count of lines that could not be logged is passed to noticeUnlogged before
    // the dialog closes.
    noticeUnlogged(this, outcome.unlogged.size());
    close();
}
