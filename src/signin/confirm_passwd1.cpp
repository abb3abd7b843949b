/*
 * Asks for the answer to a password hint and, when it matches the server's, shows the password. On
 * confirm, the question and m_jumin are sent to the server. The reply holds the expected answer
 * and the password.
 */
#include "confirm_passwd1.h"

#include "imagebutton.h"
#include "seams.h"
#include "socket_client_log.h"

#include <QLabel>
#include <QLineEdit>

namespace {

const QColor kExplanation(102, 102, 153);
const QColor kDarkGrey(64, 64, 64);

} // namespace

Confirm_passwd1::Confirm_passwd1(const QString &title, const QString &question, const QString &jumin,
                                 const QString &name)
    : AccountDialog(title, QSize(301, 144), 220, 120), m_jumin(jumin), m_name(name)
{
    setObjectName(QStringLiteral("Confirm_passwd1"));
    setModal(true);
    label(QStringLiteral("정답을 입력하고 확인을 누르면 비밀번호가 나옵니다"), QRect(10, 10, 285, 20), kExplanation);
    label(QStringLiteral("비밀번호힌트"), QRect(10, 42, 80, 20), kDarkGrey);
    Jtxtquestion = new QLineEdit(question, this);
    Jtxtquestion->setObjectName(QStringLiteral("Jtxtquestion"));
    Jtxtquestion->setReadOnly(true);
    Jtxtquestion->setGeometry(92, 42, 199, 20);
    label(QStringLiteral("힌트 정답"), QRect(10, 70, 80, 20), kDarkGrey);
    JtxtAnswer = new QLineEdit(this);
    JtxtAnswer->setObjectName(QStringLiteral("JtxtAnswer"));
    JtxtAnswer->setGeometry(92, 70, 199, 20);
    JButton1 = new ImageButton(QStringLiteral("qv_conbut01.gif"), QStringLiteral("qv_conbut01a.gif"),
                               QStringLiteral("확인"), this);
    JButton1->setObjectName(QStringLiteral("JButton1"));
    JButton1->setGeometry(233, 108, 60, 22);
    connect(JButton1, &QPushButton::clicked, this, &Confirm_passwd1::JButton1_actionPerformed);
}

void Confirm_passwd1::JButton1_actionPerformed()
{
    const QString answer = JtxtAnswer->text();
    Socket_Client_log client;
    // expected[0] is the hint answer and expected[1] is the password, as the check below reads
    // them.
    const std::array<QString, 2> expected = client.getAnswer(m_jumin, Jtxtquestion->text());
    // Without an answer the typed one is not wrong: the server is not there.
    if (client.failed()) {
        MessageBoxes::serverUnreachable(this);
        return;
    }
    // A reply without an expected answer or without a password matches nothing.
    if (!expected[0].isEmpty() && !expected[1].isNull() && answer == expected[0]) {
        MessageBoxes::warning(this, QStringLiteral("'") + m_name + QStringLiteral("'님께서 요청하신 비밀번호는 [") +
                                        expected[1] + QStringLiteral("]입니다"));
        // Only a match closes the dialog; a wrong answer leaves it open for another try.
        accept();
        return;
    }
    MessageBoxes::warning(this, QStringLiteral("비밀번호힌트와 정답이 일치하지 않습니다"), true);
}
