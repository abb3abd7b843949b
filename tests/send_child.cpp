// Sends one message through the real main window to the given number of typed
// recipients, against the gateway, account server and data source that the parent
// test's settings name, so that the parent can kill it part way through the send.
// When the send's first box shows it says so on stderr and waits to be killed.

#include "corvella.h"
#include "recorders.h"
#include "user.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int recipients = app.arguments().value(1).toInt();
    RecordingBoxes boxes;
    boxes.onShow = [](const RecordingBoxes::Box &) {
        std::fputs("send_child: box shown\n", stderr);
        std::fflush(stderr);
        QThread::sleep(60);
    };
    User::userid = QStringLiteral("tester");
    User::user_telphone = QStringLiteral("0119998888");
    User::user_price = QStringLiteral("20");

    Corvella window;
    window.show();
    window.cm_jbtn_message_actionPerformed();
    QStringList numbers;
    for (int i = 0; i < recipients; ++i) {
        numbers << QStringLiteral("011%1").arg(i, 7, 10, QLatin1Char('0'));
    }
    window.msg_jtxt_sender()->setText(QStringLiteral("0212345678"));
    window.msg_jtxt_reciever()->setText(numbers.join(QLatin1Char(',')));
    window.msg_jtxta_message()->setPlainText(QStringLiteral("hi"));
    window.setBalance(QStringLiteral("1000000"));
    window.send_msg();
    return 0;
}
