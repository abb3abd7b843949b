/*
 * Builds the settings card's fixed layout and wires its three actions: adding an anniversary kind,
 * deleting the ticked kinds, and storing the reminder timing. A new kind goes to the server
 * through a callback that All_DataBase runs while it picks the kind's value. The flags that
 * callback sets then decide which message, if any, is shown. Deletion sends one request per ticked
 * row and removes each row locally only after its request went out. The three timing combos share
 * one five-character stored text, read once at construction and written back whenever all three
 * have a choice.
 */
#include "settingscard.h"

#include "all_database.h"
#include "disabledtext.h"
#include "fonts.h"
#include "imagebutton.h"
#include "listtable.h"
#include "seams.h"
#include "socket_client_log.h"
#include "tablemodel_code.h"
#include "textfit.h"
#include "trace.h"
#include "user.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

// Passed as the group with every new kind to setCode_mst; the value is not read anywhere else in
// this card.
const QString kKindGroup = QStringLiteral("100");
const QColor kDarkGrey(64, 64, 64);

} // namespace

// m_tm is created in the initializer list, before buildControls hands it to the table. The stored
// timing is selected before connectHandlers runs, so filling the combos does not fire storeTiming
// and write the same text straight back.
SettingsCard::SettingsCard(All_DataBase &db, QWidget *parent)
    : CardPanel(QStringLiteral("qv_mainbg.gif"), parent), m_db(db), m_cg(db), m_tm(new TableModel_Code(db, this))
{
    setObjectName(QStringLiteral("func_imagePanel1"));
    setFixedSize(341, 312);
    buildControls();
    showStoredTiming();
    connectHandlers();
}

void SettingsCard::buildControls()
{
    QLabel *kindsTitle = imageLabel(QStringLiteral("corv_set_tl01.gif"), QStringLiteral("기념일 종류"), this);
    kindsTitle->setGeometry(8, 6, 150, 18);

    m_table = listTable(QStringLiteral("func_JTable1"), m_tm, this);
    setTableFont(m_table, 12);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setBlackGrid(m_table);
    m_table->setColumnWidth(0, 20);
    m_table->setColumnWidth(1, 160);
    TextFit::fitColumns(m_table);
    m_table->setGeometry(8, 26, 150, 196);

    auto *nameLabel = new QLabel(QStringLiteral("기념일명"), this);
    nameLabel->setFont(plainFont(12));
    nameLabel->setGeometry(8, 230, 50, 20);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("func_JTxtFld_mem_day"));
    m_name->setFont(plainFont(13));
    m_name->setGeometry(60, 230, 98, 20);

    m_insert = new ImageButton(QStringLiteral("qv_mem_pop01_but01.gif"), QStringLiteral("qv_mem_pop01_but01a.gif"),
                               QStringLiteral("추가"), this);
    m_insert->setObjectName(QStringLiteral("func_JBtn_Code_Insert"));
    m_insert->setGeometry(60, 256, 46, 22);
    m_delete = new ImageButton(QStringLiteral("qv_mem_but06.gif"), QStringLiteral("qv_mem_pop01_but02a.gif"),
                               QStringLiteral("삭제"), this);
    m_delete->setObjectName(QStringLiteral("func_JBtn_Code_Del"));
    m_delete->setGeometry(112, 256, 46, 22);

    QLabel *methodTitle = imageLabel(QStringLiteral("corv_set_tl02.gif"), QStringLiteral("전송 방법"), this);
    methodTitle->setGeometry(175, 6, 158, 18);
    auto *selectLabel = new QLabel(QStringLiteral("선 택"), this);
    selectLabel->setFont(plainFont(12));
    selectLabel->setGeometry(166, 32, 32, 20);
    m_smsType = new QComboBox(this);
    m_smsType->setObjectName(QStringLiteral("func_JCmb_sms_type"));
    m_smsType->addItems({QStringLiteral("인터넷으로 전송"), QStringLiteral("Kestro주니어로 전송")});
    m_smsType->setFont(plainFont(12));
    // The sending method is only shown: the combo is disabled, and no handler here reads or stores
    // its choice.
    m_smsType->setEnabled(false);
    keepTextReadableWhenDisabled(m_smsType);
    // Wide enough for "Kestro주니어로 전송" whole.
    m_smsType->setGeometry(199, 32, 138, 20);

    QLabel *timingIcon = imageLabel(QStringLiteral("corv_set_tl03.gif"), QString(), this);
    timingIcon->setGeometry(175, 74, 14, 14);
    auto *timingTitle = new QLabel(QStringLiteral("기념일 알림설정"), this);
    timingTitle->setFont(plainFont(12, true));
    timingTitle->setGeometry(193, 71, 140, 20);
    auto *setLabel = new QLabel(QStringLiteral("설 정"), this);
    setLabel->setFont(plainFont(12));
    setLabel->setGeometry(175, 98, 34, 20);

    // Day items are one digit (1 to 7), hour and minute items two digits (01 to 24, 01 to 60). So
    // every stored timing is exactly five characters, the length showStoredTiming requires.
    m_memDay = timingCombo(QStringLiteral("func_JCmb_mem_Day"), 7, 1, QRect(211, 98, 40, 20));
    m_hour = timingCombo(QStringLiteral("func_JCmb_Hour"), 24, 2, QRect(271, 98, 44, 20));
    m_minute = timingCombo(QStringLiteral("func_JCmb_Minu"), 60, 2, QRect(271, 124, 44, 20));
    const struct
    {
        const char *text;
        QRect geometry;
    } units[] = {{"일", QRect(253, 98, 16, 20)}, {"시", QRect(317, 98, 16, 20)}, {"분", QRect(317, 124, 16, 20)}};
    for (const auto &unit : units) {
        auto *label = new QLabel(QString::fromUtf8(unit.text), this);
        label->setFont(plainFont(12));
        label->setGeometry(unit.geometry);
    }
}

QComboBox *SettingsCard::timingCombo(const QString &name, int count, int digits, const QRect &geometry)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(name);
    // Items count from 1 and are zero-padded to digits, so index i shows i + 1: count 24 with
    // digits 2 gives "01" to "24".
    for (int i = 1; i <= count; ++i) {
        combo->addItem(QStringLiteral("%1").arg(i, digits, 10, QLatin1Char('0')));
    }
    combo->setFont(plainFont(12));
    QPalette colours = combo->palette();
    colours.setColor(QPalette::Text, kDarkGrey);
    colours.setColor(QPalette::ButtonText, kDarkGrey);
    combo->setPalette(colours);
    combo->setGeometry(geometry);
    return combo;
}

void SettingsCard::showStoredTiming()
{
    // Split by position: "30915" gives day "3" from 0, hour "09" from 1 and minute "15" from 3. A
    // part that is no item makes findText return -1.
    const QString stored = m_db.getReserv_date(User::userid);
    const auto select = [&stored](QComboBox *combo, qsizetype from, qsizetype length) {
        combo->setCurrentIndex(stored.size() == 5 ? combo->findText(stored.mid(from, length)) : -1);
    };
    select(m_memDay, 0, 1);
    select(m_hour, 1, 2);
    select(m_minute, 3, 2);
}

void SettingsCard::connectHandlers()
{
    connect(m_insert, &QPushButton::clicked, this, &SettingsCard::func_JBtn_Code_Insert_actionPerformed);
    connect(m_delete, &QPushButton::clicked, this, &SettingsCard::func_JBtnCodeDel_actionPerformed);
    connect(m_memDay, &QComboBox::currentIndexChanged, this, &SettingsCard::func_JCmbMemDay_itemStateChanged);
    connect(m_hour, &QComboBox::currentIndexChanged, this, &SettingsCard::func_JCmbHour_itemStateChanged);
    connect(m_minute, &QComboBox::currentIndexChanged, this, &SettingsCard::func_JCmbMinu_itemStateChanged);
}

void SettingsCard::warn(const QString &text)
{
    MessageBoxes::instance().show(this, QStringLiteral("CORVELLA - WARNING"), text, MessageBoxes::Icon::Information,
                                  false);
}

void SettingsCard::func_JBtn_Code_Insert_actionPerformed()
{
    const QString name = m_name->text();
    // An empty name warns, clears the field and reloads the table, which also clears every tick;
    // nothing is sent.
    if (name.isEmpty()) {
        warn(QStringLiteral("기념일명을 입력해 주세요"));
        m_name->clear();
        m_tm->changeTable();
        return;
    }
    // Refused before any value is read or sent; focus returns to the field so the name can be
    // edited.
    if (!Socket_Client_log::isSendable(name)) {
        MessageBoxes::notice(this, QStringLiteral("&, = 문자는 사용할 수 없습니다."));
        m_name->setFocus();
        return;
    }
    // Above every value still in use, so a deleted kind's anniversaries never take the new
    // name; read, sent to the server and stored while the database is held, so that no
    // other program takes that value meanwhile. Boxes wait until it is let go.
    bool tooLong = false;
    bool unreachable = false;
    bool sent = false;
    // The callback runs inside setCodeMst_InsertNext and gets the value chosen for the kind. It
    // returns true only when the request went out without failure. The flags it sets by reference
    // are read only after the call returns.
    const All_DataBase::KindAdded added = m_db.setCodeMst_InsertNext(name, User::login_time, [&](const QString &value) {
        const auto request = [&](Socket_Client_log &client) {
            client.setCode_mst(kKindGroup, value, User::userid, name, User::login_time);
        };
        // A pasted name can be too long for one request; the server is not to blame then.
        if (!Socket_Client_log::fits(request)) {
            tooLong = true;
            return false;
        }
        // A fresh client per request; failed() decides between unreachable and sent, so the two
        // are never both set.
        Socket_Client_log client;
        request(client);
        unreachable = client.failed();
        sent = !unreachable;
        return sent;
    });
    // Checked in order: too long, server, held database, nothing sent. tooLong and unreachable
    // exclude each other, since the callback returns before any client exists when the name does
    // not fit.
    if (tooLong) {
        MessageBoxes::tooLongToSend(this);
        m_name->setFocus();
        return;
    }
    if (unreachable) {
        MessageBoxes::serverUnreachable(this);
        return;
    }
    if (added == All_DataBase::KindAdded::InUse) {
        MessageBoxes::databaseInUse(this);
        return;
    }
    // Nothing was sent when the value could not be read (traced); the server keeps a
    // kind that it was sent, as before, whether or not the row could be written here.
    if (!sent) {
        return;
    }
    // The server already has the kind here, so a local write failure is only traced, and the field
    // is still cleared and the table reloaded.
    if (added == All_DataBase::KindAdded::Failed) {
        Trace::error(QStringLiteral("기념일 종류를 이 컴퓨터에 저장하지 못했습니다"));
    }
    m_name->clear();
    m_tm->changeTable();
}

void SettingsCard::func_JBtnCodeDel_actionPerformed()
{
    const QList<TableModel_Code::Row> rows = m_tm->rows();
    // With no row ticked, a warning is shown and no request is made.
    if (std::none_of(rows.begin(), rows.end(), [](const TableModel_Code::Row &row) { return row.ticked; })) {
        warn(QStringLiteral("테이블에서 기념일을 선택해주세요"));
        return;
    }
    bool offline = false;
    // Each ticked kind is deleted on the server first and locally only after that request
    // succeeded. The first failure stops the loop: kinds before it are gone from both, and kinds
    // after it are left as they were.
    for (const TableModel_Code::Row &row : rows) {
        if (!row.ticked) {
            continue;
        }
        // The kind is named by the row's first cell; a row without cells gives an empty name.
        const QString name = row.cells.value(0);
        Socket_Client_log client;
        client.del_code_mst(User::userid, name);
        if (client.failed()) {
            offline = true;
            break;
        }
        m_db.setCodeMst_del(name, User::userid);
    }
    // Reloaded whether or not every delete went through, so the table shows what is stored, with
    // every tick cleared, before the unreachable box appears.
    m_tm->changeTable();
    if (offline) {
        MessageBoxes::serverUnreachable(this);
    }
}

void SettingsCard::func_JCmbMemDay_itemStateChanged()
{
    storeTiming();
}

void SettingsCard::func_JCmbHour_itemStateChanged()
{
    storeTiming();
}

void SettingsCard::func_JCmbMinu_itemStateChanged()
{
    storeTiming();
}

void SettingsCard::storeTiming()
{
    // A part not chosen yet is no value: nothing is stored until all three have one.
    if (m_memDay->currentIndex() < 0 || m_hour->currentIndex() < 0 || m_minute->currentIndex() < 0) {
        return;
    }
    // Joined as day, hour, minute: "3", "09" and "15" are stored as "30915", the layout
    // showStoredTiming reads back.
    m_cg.set_reserv_date(User::userid, m_memDay->currentText() + m_hour->currentText() + m_minute->currentText());
}
