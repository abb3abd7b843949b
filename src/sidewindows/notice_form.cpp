/*
 * Shows the due anniversaries with a tick each and the service's notices, and books reminders for
 * the ticked rows. The constructor builds the reminder model first, then the controls that show
 * it, then fetches the notices from the server once. The confirm button hands the booking to the
 * model and turns its result into a message. After any booking, the main window, when still alive,
 * reloads its history and reads the balance again. The window deletes itself when the booking is
 * confirmed or when it is closed with its own button.
 */
#include "notice_form.h"

#include "corvella.h"
#include "fonts.h"
#include "imagebutton.h"
#include "listtable.h"
#include "newsmodel.h"
#include "seams.h"
#include "sendrun.h"
#include "socket_client_log.h"
#include "textfit.h"

#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QTableView>

namespace {

const QString kTitle = QStringLiteral("기념일 알림목록/ 공지사항");

} // namespace

Notice_Form::Notice_Form()
{
    setObjectName(QStringLiteral("Notice_Form"));
    // The model must exist before buildControls runs, because buildControls hands m_nm to the
    // table view.
    m_nm = new NewsModel(m_db, this);
    setWindowTitle(kTitle);
    useInterfaceFont(this);
    setModal(false);
    setFixedSize(252, 281);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(231, 248, 175));
    setPalette(background);
    buildControls();

    // The notices are read from the server once, while the window is built; nothing here refreshes
    // them later.
    m_stringListModel1 = new QStringListModel(getList(), this);
    m_list->setModel(m_stringListModel1);
    connect(m_confirm, &QPushButton::clicked, this, &Notice_Form::JButton2_actionPerformed);
    connect(m_close, &QPushButton::clicked, this, &Notice_Form::JButton1_actionPerformed);
    const int widths[] = {10, 70, 68, 50};
    // These are starting widths for the first four columns; the text fitting below then adjusts
    // them.
    for (int column = 0; column < 4; ++column) {
        m_table->setColumnWidth(column, widths[column]);
    }
    TextFit::fitColumns(m_table);
    // The five columns are wider than the window: the date, kind and name, what a
    // subscriber decides by, show whole side by side, and the number lies wholly past
    // the right edge, reached with the scroll bar.
    TextFit::endColumnsAtEdge(m_table, 3);
    TextFit::tipWholeText(m_list);
}

Notice_Form::Notice_Form(const QString &title, Corvella *main) : Notice_Form()
{
    m_main = main;
    setWindowTitle(title);
}

void Notice_Form::buildControls()
{
    QLabel *header = imageLabel(QStringLiteral("qv_notice_text.gif"), kTitle, this);
    header->setObjectName(QStringLiteral("JLabel3"));
    header->setGeometry(0, 0, 252, 40);
    QLabel *tableTitle = imageLabel(QStringLiteral("qv_notice_tl01.gif"), QStringLiteral("기념일 알림목록"), this);
    tableTitle->setObjectName(QStringLiteral("JLabel1"));
    tableTitle->setGeometry(6, 44, 120, 18);

    m_table = listTable(QStringLiteral("JTable1"), m_nm, this);
    m_table->setGeometry(6, 64, 240, 96);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    setTableFont(m_table, 11);

    m_confirm = new ImageButton(QStringLiteral("qv_conbut01.gif"), QStringLiteral("qv_conbut01a.gif"),
                                QStringLiteral("확인"), this);
    m_confirm->setObjectName(QStringLiteral("JButton2"));
    m_confirm->setGeometry(186, 164, 60, 22);

    QLabel *listTitle = imageLabel(QStringLiteral("qv_notice_tl02.gif"), QStringLiteral("공지사항"), this);
    listTitle->setObjectName(QStringLiteral("JLabel2"));
    listTitle->setGeometry(6, 190, 120, 18);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("JList1"));
    m_list->setGeometry(6, 210, 240, 42);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_close = new ImageButton(QStringLiteral("qv_closebut01.gif"), QStringLiteral("qv_closebut01.gif"),
                              QStringLiteral("창닫기"), this);
    m_close->setObjectName(QStringLiteral("JButton1"));
    m_close->setGeometry(186, 256, 60, 22);
}

void Notice_Form::setVisible(bool visible)
{
    if (visible) {
        move(550, 200);
    }
    QDialog::setVisible(visible);
}

QStringList Notice_Form::getList()
{
    // The pieces between '&' become lines and empty pieces are dropped, so a reply "a&&b&" gives
    // the two lines "a" and "b".
    return Socket_Client_log().getNotice().split(QLatin1Char('&'), Qt::SkipEmptyParts);
}

void Notice_Form::JButton2_actionPerformed()
{
    const NewsModel::Booking booking = m_nm->confirm_Resv();
    // NothingTicked, LowBalance and NoTiming return at once, without refreshing the main window.
    // Incomplete and Silent keep the window open and fall through to the unlogged notice and the
    // refresh below.
    switch (booking.result) {
    case NewsModel::Result::NothingTicked:
        MessageBoxes::warning(this, QStringLiteral("자료가 없거나 선택된 기념일이 없습니다."));
        return;
    case NewsModel::Result::LowBalance:
        MessageBoxes::warning(this, QStringLiteral("잔액이 부족하여 예약할 수 없습니다. 코인을 충전하세요."));
        return;
    case NewsModel::Result::NoTiming:
        MessageBoxes::warning(this, QStringLiteral("기념일 알림 시각이 정해지지 않았습니다.\n"
                                                   "설정에서 기념일 알림설정의 일, 시, 분을 먼저 선택하십시요."));
        return;
    case NewsModel::Result::Confirmed:
        MessageBoxes::warning(this, QStringLiteral("예약이 성공적으로 처리되었습니다."));
        noticeUnlogged(this, booking.unlogged);
        refreshMainWindow();
        hide();
        // The window uses deleteLater rather than delete because this slot runs inside the
        // button's clicked signal, so the window must outlive this call.
        deleteLater();
        return;
    case NewsModel::Result::Incomplete:
        MessageBoxes::warning(this, QStringLiteral("예약 발송 메시지가 전송실패 되었습니다.다시 시도하세요"));
        if (booking.databaseInUse) {
            MessageBoxes::databaseInUse(this);
        }
        break;
    case NewsModel::Result::Silent:
        break;
    }
    noticeUnlogged(this, booking.unlogged);
    // Booked reminders were charged even though the window stays: the main window must
    // not keep the old balance, which its next send would write back to the server.
    if (booking.booked > 0) {
        refreshMainWindow();
    }
}

void Notice_Form::JButton1_actionPerformed()
{
    hide();
    deleteLater();
}

void Notice_Form::refreshMainWindow()
{
    // m_main is null when the default constructor built the window, or when the main window has
    // been destroyed, since QPointer clears itself.
    if (!m_main) {
        return;
    }
    m_main->list_getTabelReload();
    const std::array<QString, 3> own = m_db.get_PhoneNum();
    // The first two parts of the own number go to the server, and its reply text is handed
    // unchanged to the balance fields.
    m_main->setBalance(Socket_Client_log().getCharge(own[0], own[1]));
}
