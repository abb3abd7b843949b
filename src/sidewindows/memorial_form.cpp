/*
 * Builds the anniversary dialog and acts on its buttons and tree. The tree is filled once with the
 * groups and members of User::userid, and clicking a member loads that member's anniversaries into
 * the table model by phone. Adding checks the kind list, the year, the selected node and the
 * kind's code, then sends the request to the log server and writes the store only if the request
 * did not fail. Deleting walks the ticked table rows and does the same per row. It stops at the
 * first failure. The constructor builds the widgets before connecting them, because every handler
 * pointer is null until buildControls runs.
 */
#include "memorial_form.h"

#include "digitfieldguard.h"
#include "fonts.h"
#include "imagebutton.h"
#include "listtable.h"
#include "seams.h"
#include "socket_client_log.h"
#include "stringtreemodel.h"
#include "stringtreeview.h"
#include "tablemodel_memo.h"
#include "textfit.h"
#include "trace.h"
#include "user.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

using Node = StringTreeView::Node;

// Code group of the anniversary kinds: it is used to look a kind's code up and is sent with every
// add and delete, to the server and to the store alike.
const QString kKindGroup = QStringLiteral("100");
// Shown as the only item when the user has no kinds; the combo is then disabled, and add tests
// exactly that state.
const QString kNoKinds = QStringLiteral("NONE");
const QString kPickName = QStringLiteral("Corvella에서 이름을 선택하세요");
const QColor kDarkGrey(64, 64, 64);

// Zero-padded numbers from 1 to count, so the month and day parts of the built date always have
// two digits.
QStringList numbered(int count)
{
    QStringList items;
    for (int i = 1; i <= count; ++i) {
        // Width 2, base 10, padded with '0': 7 gives "07" and 12 gives "12".
        items << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    return items;
}

// Enter in a combo must not press a button of the dialog.
ImageButton *dialogButton(QWidget *parent, const QString &name, const QString &image, const QString &pressed,
                          const QString &text, const QRect &geometry)
{
    ImageButton *button = placedImageButton(parent, name, image, pressed, text, geometry);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// m_db is declared before m_tm in the class, so the store exists before the table model that is
// handed it is constructed.
Memorial_Form::Memorial_Form(QWidget *parent)
    : QDialog(parent), m_tm(new TableModel_MEMO(m_db, this)), m_stringTreeModel1(new StringTreeModel(this))
{
    setObjectName(QStringLiteral("Memorial_Form"));
    setWindowTitle(QStringLiteral("기념일 등록"));
    useInterfaceFont(this);
    setModal(true);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(231, 248, 175));
    setPalette(colours);
    // With the frame's borders and title bar the window measures 342 x 310.
    setFixedSize(334, 283);
    buildControls();
    connectHandlers();
}

void Memorial_Form::buildControls()
{
    m_tree = new StringTreeView(QStringLiteral("JTree1"), m_stringTreeModel1, this);
    m_tree->setGeometry(8, 8, 140, 150);
    // A failed lookup leaves a tree with only its root.
    m_stringTreeModel1->setItems(QStringLiteral("전체"),
                                 m_db.getCust_grp_tree(User::userid).value_or(QList<All_DataBase::TreeItem>{}));
    m_tree->expand(m_stringTreeModel1->rootIndex());

    m_table = listTable(QStringLiteral("JTable1"), m_tm, this);
    setTableFont(m_table, 12);
    m_table->setColumnWidth(0, 10);
    m_table->setColumnWidth(1, 64);
    m_table->setColumnWidth(2, 84);
    TextFit::fitColumns(m_table);
    m_table->setGeometry(154, 8, 172, 150);

    // Field headings are grey; the year, month and day units keep the default colour.
    const struct
    {
        const char *text;
        QRect geometry;
        bool grey;
    } labels[] = {{"기 념 일", QRect(8, 168, 54, 20), true},
                  {"년", QRect(112, 168, 14, 20), false},
                  {"월", QRect(176, 168, 14, 20), false},
                  {"일", QRect(240, 168, 14, 20), false},
                  {"종     류", QRect(8, 194, 54, 20), true}};
    for (const auto &entry : labels) {
        auto *label = new QLabel(QString::fromUtf8(entry.text), this);
        label->setFont(plainFont(12));
        if (entry.grey) {
            QPalette colours = label->palette();
            colours.setColor(QPalette::WindowText, kDarkGrey);
            label->setPalette(colours);
        }
        label->setGeometry(entry.geometry);
    }
    m_year = new QLineEdit(this);
    m_year->setObjectName(QStringLiteral("JTextField1"));
    m_year->setFont(plainFont(12));
    m_year->setContextMenuPolicy(Qt::NoContextMenu);
    m_year->setGeometry(64, 168, 46, 20);
    new DigitFieldGuard(m_year, {Qt::Key_Left, Qt::Key_Right, Qt::Key_Backspace},
                        QStringLiteral("숫자를 입력해 주세요"));
    m_month = combo(QStringLiteral("JCmb_Memo_MM"), numbered(12), QRect(128, 168, 46, 20));
    m_day = combo(QStringLiteral("JCmb_Memo_DD"), numbered(31), QRect(192, 168, 46, 20));

    // Kinds come from the store for this user. With none, the combo shows kNoKinds and is
    // disabled.
    const QStringList kinds = m_db.get_Code_mst(User::userid);
    m_kinds =
        combo(QStringLiteral("JCmb_Memo"), kinds.isEmpty() ? QStringList{kNoKinds} : kinds, QRect(64, 194, 126, 20));
    m_kinds->setEnabled(!kinds.isEmpty());

    m_add = dialogButton(this, QStringLiteral("jbtn_add"), QStringLiteral("qv_mem_pop01_but01.gif"),
                   QStringLiteral("qv_mem_pop01_but01a.gif"), QStringLiteral("추가"), QRect(64, 222, 46, 22));
    m_del = dialogButton(this, QStringLiteral("jbtn_del"), QStringLiteral("qv_mem_pop01_but02.gif"),
                   QStringLiteral("qv_mem_pop01_but02a.gif"), QStringLiteral("삭제"), QRect(114, 222, 46, 22));
    m_cancel = dialogButton(this, QStringLiteral("jbtn_cancel"), QStringLiteral("qv_mem_pop01_but04.gif"),
                      QStringLiteral("qv_mem_pop01_but04a.gif"), QStringLiteral("취소"), QRect(210, 254, 56, 22));
    m_confirm = dialogButton(this, QStringLiteral("jbtn_confirm"), QStringLiteral("qv_mem_pop01_but05.gif"),
                       QStringLiteral("qv_mem_pop01_but05a.gif"), QStringLiteral("확인"), QRect(270, 254, 56, 22));
}

QComboBox *Memorial_Form::combo(const QString &name, const QStringList &items, const QRect &geometry)
{
    auto *result = new QComboBox(this);
    result->setObjectName(name);
    result->addItems(items);
    result->setFont(plainFont(12));
    result->setFocusPolicy(Qt::TabFocus);
    QPalette colours = result->palette();
    colours.setColor(QPalette::Text, kDarkGrey);
    colours.setColor(QPalette::ButtonText, kDarkGrey);
    result->setPalette(colours);
    result->setGeometry(geometry);
    return result;
}

void Memorial_Form::connectHandlers()
{
    connect(m_add, &QPushButton::clicked, this, &Memorial_Form::jbtnAdd_actionPerformed);
    connect(m_del, &QPushButton::clicked, this, &Memorial_Form::jbtnDel_actionPerformed);
    connect(m_cancel, &QPushButton::clicked, this, &Memorial_Form::jbtnCancel_actionPerformed);
    connect(m_confirm, &QPushButton::clicked, this, &Memorial_Form::jbtnConfirm_actionPerformed);
    connect(m_tree, &QTreeView::clicked, this, &Memorial_Form::JTree1_mouseClicked);
}

void Memorial_Form::setVisible(bool visible)
{
    if (visible) {
        move(706, 250);
    }
    QDialog::setVisible(visible);
}

void Memorial_Form::warn(const QString &text)
{
    MessageBoxes::instance().show(this, QStringLiteral("CORVELLA - WARNING"), text, MessageBoxes::Icon::Information,
                                  false);
}

// Only a member node reloads the table. Any other node leaves the previous member's rows on show.
void Memorial_Form::JTree1_mouseClicked()
{
    if (m_tree->selectedNode() == Node::Member) {
        m_tm->changeTable(m_tree->selectedPhone());
    }
}

void Memorial_Form::jbtnAdd_actionPerformed()
{
    // A disabled kind combo means no kinds exist, so the user is sent to the settings.
    if (!m_kinds->isEnabled()) {
        warn(QStringLiteral("설정에서 기념일을 등록하십시요"));
        return;
    }
    const QString yearText = m_year->text();
    if (yearText.isEmpty()) {
        warn(QStringLiteral("기념일 년도를 입력하세요"));
        m_year->setFocus();
        return;
    }
    bool isNumber = false;
    const int year = yearText.toInt(&isNumber);
    // A year text that is not a number ends the add without a message.
    if (!isNumber) {
        return;
    }
    // Bounds are inclusive: 1900 and 2200 pass, while 1899 and 2201 are refused.
    if (year > 2200 || year < 1900) {
        warn(QStringLiteral("기념일 년도가 너무 크거나 작습니다.다시 입력바랍니다."));
        m_year->setFocus();
        return;
    }
    // The date reads year-month-day with dashes, month and day taken as the padded combo texts.
    const QString date = yearText + QLatin1Char('-') + m_month->currentText() + QLatin1Char('-') + m_day->currentText();
    // None ends silently. Root and Placeholder warn and return focus to the year. Group warns but
    // leaves focus where it is. Only a member goes on.
    switch (m_tree->selectedNode()) {
    case Node::None:
        return;
    case Node::Root:
        warn(kPickName);
        m_year->setFocus();
        return;
    case Node::Placeholder:
        warn(QStringLiteral("현재 그룹에 등록된 구성원이 없습니다."));
        m_year->setFocus();
        return;
    case Node::Group:
        warn(kPickName);
        return;
    case Node::Member:
        break;
    }
    // The phone is split with the character at index 3 skipped: "010-12345678" gives "010" and
    // "12345678".
    const QString phone = m_tree->selectedPhone();
    const QString telGrp = phone.left(3);
    const QString telNo = phone.mid(4);
    // The kind's display name is turned into its code. An unknown name is only traced, and nothing
    // is sent.
    const QString kind = m_db.getCodeGrp_etc3(kKindGroup, m_kinds->currentText());
    if (kind.isEmpty()) {
        Trace::error(QStringLiteral("기념일 종류를 찾을 수 없습니다: ") + m_kinds->currentText());
        return;
    }
    // The server request comes first; the store and the table change only when it did not fail.
    Socket_Client_log client;
    client.setMemo_mst(User::userid, telGrp, telNo, date, kKindGroup, kind, User::login_time);
    if (client.failed()) {
        MessageBoxes::serverUnreachable(this);
        return;
    }
    m_db.setMemo_insert(telGrp, telNo, date, kKindGroup, kind, User::userid, User::login_time);
    // After a successful add, the table is reloaded and all four inputs return to their first
    // state.
    m_tm->changeTable(phone);
    m_year->clear();
    m_month->setCurrentIndex(0);
    m_day->setCurrentIndex(0);
    m_kinds->setCurrentIndex(0);
}

void Memorial_Form::jbtnDel_actionPerformed()
{
    const Node node = m_tree->selectedNode();
    if (node == Node::None) {
        return;
    }
    // The code list is read once and searched for each ticked row.
    const QList<Code> kinds = m_db.get_Code_mst2();
    const QString phone = m_tree->selectedPhone();
    // Each ticked row is one server request followed by one store delete, in table order.
    for (const TableModel_MEMO::Row &row : m_tm->rows()) {
        if (!row.ticked) {
            continue;
        }
        // Root and Group warn once for every ticked row and send nothing.
        if (node == Node::Root || node == Node::Group) {
            warn(kPickName);
            continue;
        }
        // A placeholder node ends the loop at its first ticked row.
        if (node != Node::Member) {
            return;
        }
        QString kind;
        // The kind code is matched by the row's first cell. There is no break, so the last code
        // with that name wins.
        for (const Code &code : kinds) {
            if (code.getName() == row.cells.value(0)) {
                kind = code.getCode_valu();
            }
        }
        // The server command carries no date, so every anniversary of that kind goes.
        Socket_Client_log client;
        client.del_Memo_mst(User::userid, phone.left(3), phone.mid(4), kKindGroup, kind);
        // On failure the table is reloaded, so the rows already deleted disappear while the rest
        // stay. The loop then stops.
        if (client.failed()) {
            m_tm->changeTable(phone);
            MessageBoxes::serverUnreachable(this);
            return;
        }
        m_db.setMemo_delete(phone.left(3), phone.mid(4), kKindGroup, kind, User::userid);
    }
    // The table is reloaded only for a member, the only node whose rows can have been deleted.
    if (node == Node::Member) {
        m_tm->changeTable(phone);
    }
}

void Memorial_Form::jbtnCancel_actionPerformed()
{
    reject();
}

void Memorial_Form::jbtnConfirm_actionPerformed()
{
    accept();
}
