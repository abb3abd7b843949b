// Sends one message through the real main window to typed recipients, against the
// gateway, account server and data source that its settings name (the parent test's
// unless XDG_CONFIG_HOME says otherwise), so that the parent can kill it part way
// through the send or run two at once on one database.
//   send_child RECIPIENTS [FIRST [MESSAGE]] [--go]
// The numbers are 011 and seven digits counted from FIRST (default 0); the message
// is "hi" unless given. With --go it says "send_child: ready" on stderr once all is
// filled in and presses send only when a line arrives on stdin. When the send's
// first box shows it says so on stderr and waits to be killed.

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
    QStringList arguments = app.arguments().mid(1);
    const bool waitForGo = arguments.removeAll(QStringLiteral("--go")) > 0;
    const int recipients = arguments.value(0).toInt();
    const int first = arguments.value(1).toInt();
    const QString message = arguments.value(2, QStringLiteral("hi"));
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
    for (int i = first; i < first + recipients; ++i) {
        numbers << QStringLiteral("011%1").arg(i, 7, 10, QLatin1Char('0'));
    }
    window.msg_jtxt_sender()->setText(QStringLiteral("0212345678"));
    window.msg_jtxt_reciever()->setText(numbers.join(QLatin1Char(',')));
    window.msg_jtxta_message()->setPlainText(message);
    window.setBalance(QStringLiteral("1000000"));
    if (waitForGo) {
        std::fputs("send_child: ready\n", stderr);
        std::fflush(stderr);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin)) {
            return 1;
        }
    }
    window.send_msg();
    return 0;
}
