/*
 * Provides the dialog for changing a signed-in member's personal data. create() builds the form
 * and loads the name and resident number from the server for the current user, giving null when
 * that data does not arrive; openModal then shows it modally or tells the user the server is
 * unreachable. On OK the fields are validated, the change is sent, and only on the server's "y" is
 * the local member row rewritten and the dialog accepted.
 */
#include "member_modify.h"

#include "digitfieldguard.h"
#include "imagebutton.h"
#include "seams.h"
#include "socket_client_log.h"
#include "trace.h"
#include "user.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

const QString kMaintenance = QStringLiteral("서버 시스템 점검중입니다. 잠시 후에 등록하세요");

} // namespace

Member_Modify::Member_Modify()
    : MemberForm(QStringLiteral("개인정보수정"), QSize(339, 339), 150, 80, QStringLiteral("qv_register_tl02.gif"))
{
    setObjectName(QStringLiteral("Member_Modify"));
    // A red note placed just under the ID row, since the ID itself cannot be changed here.
    label(QStringLiteral("(아이디를 바꾸려면 회원탈퇴후 새로 등록하세요)"),
          QRect(kFieldLeft - 60, kIdRow + 21, 290, 16), QColor(255, 0, 0), 11);
    // The resident fields open full and are never read: a key there simply lands.
    m_res1Guard->setFullFieldRule(6);
    connect(JButton4, &QPushButton::clicked, this, &Member_Modify::JButton4_actionPerformed);
}

std::unique_ptr<Member_Modify> Member_Modify::create()
{
    // Built with new because the constructor is not public to make_unique.
    std::unique_ptr<Member_Modify> dialog(new Member_Modify);
    if (!dialog->load()) {
        return nullptr;
    }
    return dialog;
}

void Member_Modify::openModal(QWidget *parent)
{
    // The unique pointer deletes the dialog when openModal returns, after exec has finished.
    const std::unique_ptr<Member_Modify> dialog = create();
    if (!dialog) {
        // The button must not seem dead: without the server's data the form cannot open.
        MessageBoxes::serverUnreachable(parent);
        return;
    }
    dialog->exec();
}

bool Member_Modify::load()
{
    id = User::userid;
    Socket_Client_log client;
    name = client.getName_jumin(id);
    // The second entry must hold at least six characters for the six-plus-rest split below; with
    // fewer, loading fails and the form never opens.
    if (name[1].size() < 6) {
        Trace::line(QStringLiteral("개인정보수정: 서버에서 이름과 주민등록번호를 받지 못했습니다."));
        return false;
    }
    jtxt_id->setText(id);
    jtxt_name->setText(name[0]);
    jtxt_res1->setText(name[1].left(6));
    // A thirteen-character number fills the first field with six characters and the second with
    // seven.
    jtxt_res2->setText(name[1].mid(6));
    return true;
}

// OK: send the change; the local member row follows only the server's "y".
void Member_Modify::JButton4_actionPerformed()
{
    // The checks run in order and stop at the first failure, so only one problem is reported at a
    // time.
    if (!checkSex() || !checkPasswordRows() || !checkPhone() ||
        !checkSendable({jtxt_passwd, JtxtHint, JtxtAns, jtxt_email, jtxt_phone})) {
        return;
    }
    QString reply;
    const auto request = [&](Socket_Client_log &client) {
        // The name and resident number sent are the ones the server gave in load, not the text in
        // the fields.
        reply = client.setMember_modify(name[0], id, jtxt_passwd->text(), jtxt_email->text(), name[1], phone(), sex(),
                                        JtxtHint->text(), JtxtAns->text());
    };
    // A request that cannot fit is never sent; checkFits takes care of telling the user.
    if (!checkFits(request)) {
        return;
    }
    Socket_Client_log client;
    request(client);
    // Only "y" updates the local member row, with the prefix from the combo box and the number
    // from the field, both trimmed.
    if (reply == QLatin1String("y")) {
        db.setMember_modify(jcb_phone->currentText().trimmed(), jtxt_phone->text().trimmed(), id, name[0],
                            jtxt_email->text());
        MessageBoxes::warning(this, QStringLiteral("개인정보수정에 성공했습니다. 다시 로그인한 후에 사용하세요"), true);
        accept();
    } else if (reply == QLatin1String("n")) {
        MessageBoxes::warning(this, QStringLiteral("입력한 정보가 일치하지 않습니다"), true);
    } else {
        MessageBoxes::warning(this, kMaintenance, true);
    }
}
