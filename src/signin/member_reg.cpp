/*
 * Runs member registration over the shared member form: two extra confirm buttons gate the ID and
 * the resident number, and OK sends the request. JButton1 asks the account server whether the ID
 * is free and, on a yes, locks the ID field and sets id_check. JButton2 checks the resident
 * number's check digit locally and sets resi_possible. JButton4 requires both flags through
 * checkFields, refuses a mobile number already in the local member rows, sizes the request before
 * sending it, and writes the local row only after the server answers "y".
 */
#include "member_reg.h"

#include "digitfieldguard.h"
#include "imagebutton.h"
#include "seams.h"
#include "socket_client_log.h"
#include "trace.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace {

const QString kMaintenance = QStringLiteral("서버 시스템 점검중입니다. 잠시 후에 등록하세요");
const QString kPhoneExists = QStringLiteral("이미 존재하는 전화번호입니다.");
const QString kEnterId = QStringLiteral("사용할 ID를 입력하세요");

// Only ASCII digits and lowercase letters pass; an uppercase letter or any other character fails.
bool isIdCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
}

} // namespace

Member_Reg::Member_Reg()
    : MemberForm(QStringLiteral("회원등록"), QSize(327, 343), 70, 80, QStringLiteral("qv_register_tl01.gif"))
{
    setObjectName(QStringLiteral("Member_Reg"));
    JButton1 = new ImageButton(QStringLiteral("qv_conbut01.gif"), QString(), QStringLiteral("확인"), this);
    JButton1->setObjectName(QStringLiteral("JButton1"));
    JButton1->setGeometry(200, kIdRow - 1, 60, 22);
    label(QStringLiteral("(4 ~ 17자의 영문, 숫자만 가능)"), QRect(kFieldLeft, kIdRow + 21, 220, 16), QColor(255, 0, 0),
          11);
    JButton2 = new ImageButton(QStringLiteral("qv_conbut01.gif"), QString(), QStringLiteral("확인"), this);
    JButton2->setObjectName(QStringLiteral("JButton2"));
    JButton2->setGeometry(246, kResidentRow - 1, 60, 22);

    // The first resident half gets its six-digit full-field rule here; the second half's
    // seven-digit rule is set by MemberForm for both dialogs.
    m_res1Guard->setFullFieldRule(6, QStringLiteral("6자리를 입력하세요"));

    connect(JButton1, &QPushButton::clicked, this, &Member_Reg::JButton1_actionPerformed);
    connect(JButton2, &QPushButton::clicked, this, &Member_Reg::JButton2_actionPerformed);
    connect(JButton4, &QPushButton::clicked, this, &Member_Reg::JButton4_actionPerformed);
}

bool Member_Reg::check_resi(const QString &number)
{
    // Each of the first twelve digits is multiplied by its weight and summed, and (11 − sum mod
    // 11) mod 10 must equal the thirteenth digit. Example: 123456123456 gives
    // 2+6+12+20+30+42+8+18+6+12+20+30 = 206, 206 mod 11 = 8, 11 − 8 = 3, so 1234561234563 passes.
    static constexpr int kWeights[12] = {2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5};
    // Only the first 13 characters are read, so a longer string is judged by them alone.
    if (number.size() < 13) {
        return false;
    }
    int digits[13] = {};
    for (int i = 0; i < 13; ++i) {
        const QChar c = number.at(i);
        if (c < u'0' || c > u'9') {
            return false;
        }
        digits[i] = c.unicode() - u'0';
    }
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        sum += kWeights[i] * digits[i];
    }
    return (11 - sum % 11) % 10 == digits[12];
}

// ID check.
void Member_Reg::JButton1_actionPerformed()
{
    const QString id = jtxt_id->text();
    // The character test runs first, and an empty ID passes it vacuously, so the empty case is
    // caught just after.
    if (!std::all_of(id.cbegin(), id.cend(), isIdCharacter)) {
        fail(QStringLiteral("ID입력은 숫자나 영문자만 허용합니다."));
        return;
    }
    if (id.isEmpty()) {
        fail(kEnterId);
        return;
    }
    Socket_Client_log client;
    const QString reply = client.getId(id);
    // A reply of "n" means the ID is free, an empty reply is taken as the server being down, and
    // anything else as the ID being taken.
    if (reply == QLatin1String("n")) {
        MessageBoxes::warning(this, QStringLiteral("사용할 수 있는 ID입니다."), true);
        // Locking the field keeps the checked ID the same one sent later, since nothing in this
        // class clears id_check when the text changes.
        jtxt_id->setReadOnly(true);
        jtxt_passwd->setFocus();
        id_check = QStringLiteral("y");
    } else if (reply.isEmpty()) {
        MessageBoxes::warning(this, kMaintenance, true);
    } else {
        MessageBoxes::warning(this, QStringLiteral("존재하는 ID입니다."), true);
    }
}

// Resident number check; its results are notices.
void Member_Reg::JButton2_actionPerformed()
{
    if (jtxt_res1->text().size() < 6) {
        MessageBoxes::notice(this, QStringLiteral("주민 등록 번호 6자리를 입력하세요"));
        jtxt_res1->clear();
        jtxt_res1->setFocus();
        return;
    }
    if (jtxt_res2->text().size() < 7) {
        MessageBoxes::notice(this, QStringLiteral("주민 등록 번호 7자리를 입력하세요"));
        jtxt_res2->clear();
        jtxt_res2->setFocus();
        return;
    }
    // The halves are cut to six and seven characters so exactly 13 reach check_resi.
    if (check_resi(jtxt_res1->text().left(6) + jtxt_res2->text().left(7))) {
        // Only a passing check sets this flag, which checkFields then demands.
        resi_possible = QStringLiteral("y");
        MessageBoxes::notice(this, QStringLiteral("유효한 주민등록번호입니다."));
        return;
    }
    MessageBoxes::notice(this, QStringLiteral("유효한 주민등록번호가 아닙니다. 확인하세요"));
    jtxt_res1->clear();
    jtxt_res2->clear();
    jtxt_res1->setFocus();
}

// The checks run in screen order and stop at the first failure, each showing its own warning:
// name, sex, ID and its server check, the password rows, resident number and its check, then
// phone.
bool Member_Reg::checkFields()
{
    if (jtxt_name->text().isEmpty()) {
        return fail(QStringLiteral("고객의 성명을 입력하세요"), jtxt_name);
    }
    if (!checkSex()) {
        return false;
    }
    if (jtxt_id->text().isEmpty()) {
        return fail(kEnterId, jtxt_id);
    }
    // id_check is set only by a free-ID reply in JButton1_actionPerformed.
    if (id_check != QLatin1String("y")) {
        return fail(QStringLiteral("ID중복 여부를 체크하세요"));
    }
    if (!checkPasswordRows()) {
        return false;
    }
    if (jtxt_res1->text().isEmpty() || jtxt_res2->text().isEmpty()) {
        return fail(QStringLiteral("주민등록번호를 입력하세요"), jtxt_res1);
    }
    if (resi_possible != QLatin1String("y")) {
        return fail(QStringLiteral("주민등록번호를 입력 후 확인버튼을 누르셨나요?"));
    }
    return checkPhone();
}

// OK: register with the account server, then write the local member row.
void Member_Reg::JButton4_actionPerformed()
{
    // The field checks come before the sendable test, so a missing value is reported before a
    // forbidden character.
    if (!checkFields() || !checkSendable({jtxt_name, jtxt_id, jtxt_passwd, JtxtHint, JtxtAns, jtxt_email, jtxt_res1,
                                          jtxt_res2, jtxt_phone})) {
        return;
    }
    if (!db.isConnected()) {
        Trace::line(QStringLiteral("회원등록: 로컬 데이터베이스에 연결되어 있지 않습니다."));
        return;
    }
    const QString tel_grp = jcb_phone->currentText();
    const QString tel_no = jtxt_phone->text();
    // The local store returns the last matching user_id, and any non-empty result means a member
    // row here already holds this number.
    if (!db.checkPhoneNum(tel_grp, tel_no).isEmpty()) {
        MessageBoxes::warning(this, kPhoneExists);
        jtxt_phone->clear();
        jtxt_phone->setFocus();
        return;
    }
    QString reply;
    // The request is built once as a callable, so checkFits can size it without sending and the
    // same call then sends it unchanged.
    const auto request = [&](Socket_Client_log &client) {
        reply = client.setMember_reg(jtxt_name->text(), jtxt_id->text(), jtxt_passwd->text(), jtxt_email->text(),
                                     jtxt_res1->text() + jtxt_res2->text(), phone(), sex(), JtxtHint->text(),
                                     JtxtAns->text());
    };
    if (!checkFits(request)) {
        return;
    }
    Socket_Client_log client;
    request(client);
    // Only on "y" is the local user_mst row inserted, with prefix and number as separate columns,
    // and the dialog accepted; "n" is shown as a phone conflict, anything else as the kMaintenance
    // notice.
    if (reply == QLatin1String("y")) {
        db.setMember_reg(tel_grp, tel_no, jtxt_id->text(), jtxt_name->text(), jtxt_email->text());
        MessageBoxes::warning(this, QStringLiteral("회원등록에 성공했습니다."), true);
        accept();
    } else if (reply == QLatin1String("n")) {
        MessageBoxes::warning(this, kPhoneExists, true);
    } else {
        MessageBoxes::warning(this, kMaintenance, true);
    }
}
