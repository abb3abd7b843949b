/*
 * Lets the subscriber pick message recipients from a tree of groups and members and collects them
 * in a ticked table. The tree is filled once from the store at construction. The add button reads
 * the rows behind the selected node and merges them into the table, and the delete button drops
 * the ticked rows. Confirm hands the numbers, groups and names to the main window's message card.
 * Closing with the close box rejects the dialog and puts the focus back on the sender field.
 */
#include "receiver_select_form.h"

#include "corvella.h"
#include "fonts.h"
#include "imagebutton.h"
#include "listtable.h"
#include "messagecard.h"
#include "seams.h"
#include "stringtreemodel.h"
#include "tablemodel.h"
#include "textfit.h"
#include "trace.h"
#include "user.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

// This is the root's label, and also the text the store reads as every group at once.
const QString kRoot = QStringLiteral("전체");

// Keeps the store's rows that belong to the node.
QList<User> only(const QList<User> &rows, const std::function<bool(const User &)> &belongs)
{
    QList<User> kept;
    std::copy_if(rows.cbegin(), rows.cend(), std::back_inserter(kept), belongs);
    return kept;
}

} // namespace

// Both models are made in the initialiser list because buildControls hands them to the table and
// the tree.
Receiver_Select_Form::Receiver_Select_Form() : m_tm(new TableModel(this)), m_stringTreeModel1(new StringTreeModel(this))
{
    Trace::line(QStringLiteral("receiver select frame loading"));
    setObjectName(QStringLiteral("Receiver_Select_Form"));
    setWindowTitle(QStringLiteral("수신자 선택"));
    useInterfaceFont(this);
    setModal(true);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(231, 245, 175));
    setPalette(colours);
    // The window is 316 x 255 with its frame; the frame is the window manager's here.
    setFixedSize(310, 228);
    buildControls();

    // When the store returns no tree, the root is shown alone.
    m_stringTreeModel1->setItems(kRoot, m_db.getCust_grp_tree(User::userid).value_or(QList<All_DataBase::TreeItem>{}));
    m_tree->expand(m_stringTreeModel1->rootIndex());

    connect(m_add, &QPushButton::clicked, this, &Receiver_Select_Form::jbtnAdd_actionPerformed);
    connect(m_del, &QPushButton::clicked, this, &Receiver_Select_Form::jbtnDel_actionPerformed);
    connect(m_cancel, &QPushButton::clicked, this, &Receiver_Select_Form::jbtnCancel_actionPerformed);
    connect(m_confirm, &QPushButton::clicked, this, &Receiver_Select_Form::jbtnConfirm_actionPerformed);
}

void Receiver_Select_Form::buildControls()
{
    QLabel *treeTitle = imageLabel(QStringLiteral("qv_mess_pop03_tl01.gif"), QStringLiteral("주소록"), this);
    treeTitle->setObjectName(QStringLiteral("JLabel3"));
    // The tree gives the table room for a name and a whole number side by side.
    treeTitle->setGeometry(6, 6, 95, 18);
    QLabel *tableTitle = imageLabel(QStringLiteral("qv_mess_pop03_tl02.gif"), QStringLiteral("받는 사람"), this);
    tableTitle->setObjectName(QStringLiteral("JLabel4"));
    tableTitle->setGeometry(129, 6, 175, 18);

    m_tree = new StringTreeView(QStringLiteral("JTree1"), m_stringTreeModel1, this);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setGeometry(6, 26, 95, 162);
    // Shallow steps keep a member's four syllables whole in the narrow tree.
    m_tree->setIndentation(10);

    m_add = new ImageButton(QStringLiteral("qv_mess_pop03_but01.gif"), QString(), QStringLiteral("▶"), this);
    m_add->setObjectName(QStringLiteral("jbtn_add"));
    m_add->setGeometry(103, 80, 24, 20);
    m_del = new ImageButton(QStringLiteral("qv_mess_pop03_but02.gif"), QString(), QStringLiteral("◀"), this);
    m_del->setObjectName(QStringLiteral("jbtn_del"));
    m_del->setGeometry(103, 106, 24, 20);

    m_table = listTable(QStringLiteral("JTable1"), m_tm, this);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTableFont(m_table, 11);
    m_table->setFrameShadow(QFrame::Sunken);
    m_table->setColumnWidth(0, 10);
    m_table->setColumnWidth(1, 53);
    m_table->setColumnWidth(2, 53);
    m_table->setColumnWidth(3, 85);
    TextFit::fitColumns(m_table);
    // The four columns are wider than the table: the number comes right after the
    // name, so the first view shows whom a row reaches; the group lies past the
    // right edge, reached with the scroll bar.
    m_table->horizontalHeader()->moveSection(1, 3);
    m_table->setGeometry(129, 26, 175, 162);
    TextFit::endColumnsAtEdge(m_table, 3);

    m_cancel = new ImageButton(QStringLiteral("qv_mem_pop01_but04.gif"), QStringLiteral("qv_mem_pop01_but04a.gif"),
                               QStringLiteral("취소"), this);
    m_cancel->setObjectName(QStringLiteral("jbtn_cancel"));
    m_cancel->setGeometry(186, 198, 56, 22);
    m_confirm = new ImageButton(QStringLiteral("qv_mem_pop01_but05.gif"), QString(), QStringLiteral("확인"), this);
    m_confirm->setObjectName(QStringLiteral("jbtn_confirm"));
    m_confirm->setGeometry(248, 198, 56, 22);
}

void Receiver_Select_Form::setVisible(bool visible)
{
    if (visible) {
        move(705, 250);
    }
    QDialog::setVisible(visible);
}

QList<User> Receiver_Select_Form::memberships(const QModelIndex &node)
{
    // The node's depth chooses the query. The root takes every row under the root text. A group
    // takes its rows, narrowed by club or name. A member takes only the row of its group that
    // carries its phone.
    const QString text = node.data().toString();
    const QModelIndex parent = node.parent();
    if (!parent.isValid()) {
        return m_db.getCust_grp_lst(kRoot);
    }
    // The store reads a text of "전체" as the root, so its rows are narrowed to the node here.
    if (!parent.parent().isValid()) {
        return only(m_db.getCust_grp_lst(text, kRoot),
                    [&](const User &user) { return user.getClubname() == text || user.getUsername() == text; });
    }
    // A member is the customer behind the node, not everyone of that name; " 없음" has nobody behind it.
    const QString group = parent.data().toString();
    const QString phone = node.data(StringTreeModel::PhoneRole).toString();
    return only(m_db.getCust_grp_lst(text, group), [&](const User &user) {
        return !phone.isEmpty() && user.getClubname() == group && user.getPhone() == phone;
    });
}

void Receiver_Select_Form::jbtnAdd_actionPerformed()
{
    // Without a selected node, the table is left unchanged.
    if (m_tree->selectedNode() == StringTreeView::Node::None) {
        return;
    }
    const QModelIndex node = m_tree->currentIndex();
    const QList<User> rows = memberships(node);
    // Adding the root replaces the table with its whole list. Any other node keeps the current
    // rows whose phone is not among its own and appends its rows. For example, with A (011-1) and
    // B (011-2) shown and a node holding B and C, the table becomes A, B, C, with B's row now
    // coming from the node.
    if (!node.parent().isValid()) {
        m_tm->changeTable(rows);
        return;
    }
    m_tm->changeTable(m_tm->getUserInfo(rows) + rows);
}

void Receiver_Select_Form::jbtnDel_actionPerformed()
{
    m_tm->changeTable(m_tm->getDeleteUser());
}

void Receiver_Select_Form::jbtnConfirm_actionPerformed()
{
    // The phone numbers come without their dash, because getTele_Number joins the prefix and the
    // rest.
    const QList<User> rows = m_tm->getTele_Number();
    if (rows.isEmpty()) {
        MessageBoxes::notice(this, QStringLiteral("선택한 수신자가 없습니다."));
        return;
    }
    QStringList numbers;
    QStringList groups;
    QStringList names;
    for (const User &row : rows) {
        Trace::line(QStringLiteral("전송될 전화번호 ::::::: ") + row.getPhone());
        numbers << row.getPhone();
        groups << row.getClubname();
        names << row.getUsername();
    }
    // The dialog is accepted before the card is filled; exec returns only after this slot ends, so
    // the object is still alive here.
    accept();
    // m_window is a plain pointer, and it is null when setParent_ was never called.
    if (m_window) {
        m_window->msg_jtxta_message()->setFocus();
        m_window->messageCard()->setPicked(numbers, groups, names);
    }
}

void Receiver_Select_Form::jbtnCancel_actionPerformed()
{
    reject();
}

void Receiver_Select_Form::Receiver_Select_Form_WindowClosing()
{
    // The close box rejects the dialog and, unlike confirm, puts the focus on the sender field.
    reject();
    if (m_window) {
        m_window->msg_jtxt_sender()->setFocus();
    }
}

void Receiver_Select_Form::closeEvent(QCloseEvent *event)
{
    // Spontaneous close events come from the window system, so a close() called in code does not
    // run the handler.
    if (event->spontaneous()) {
        Receiver_Select_Form_WindowClosing();
    }
    QDialog::closeEvent(event);
}
