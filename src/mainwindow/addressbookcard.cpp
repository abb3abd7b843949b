/*
 * The address book card of the main window: a group tree and a member table, with forms to add and
 * delete groups and members, to put ticked members into a group, and to import a CSV contact file.
 * Each action sends its account-server request first on a fresh Socket_Client_log. It changes the
 * local store only when that request did not fail at the transport, then reloads the lists and
 * emits signals so other windows can refresh. The import runs ContactImport under a non-modal
 * progress dialog that its progress callback feeds, with the file chosen through m_fileChooser.
 */
#include "addressbookcard.h"

#include "all_database.h"
#include "contactimport.h"
#include "digitfieldguard.h"
#include "fonts.h"
#include "imagebutton.h"
#include "listtable.h"
#include "seams.h"
#include "socket_client_log.h"
#include "stringtreemodel.h"
#include "stringtreeview.h"
#include "tablemodel1.h"
#include "textfit.h"
#include "trace.h"
#include "user.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTableView>

namespace {

using Node = StringTreeView::Node;

// The tree's root label, shown above every group.
const QString kRoot = QStringLiteral("전체");
// The prefix that the combo box goes back to whenever the member fields are cleared.
const QString kDefaultPrefix = QStringLiteral("011");
const QColor kDarkGrey(64, 64, 64);
// A short import ends without a progress dialog flashing up.
constexpr int kImportProgressAfterMs = 500;
// About as often as the windows repaint while a request waits: laying the text out
// anew for every line would cost as much as a quick line's own inserts.
constexpr qint64 kImportProgressTextEveryMs = 33;
// The bar follows the bytes read, so it moves also over lines that send nothing.
constexpr int kImportProgressSteps = 1000;

// In the second pass it shows line counts. In the first pass it shows a percentage when the size
// is known: 300 of 1200 bytes gives 25%, and integer division makes 299 of 1200 show 24%. A
// sequential device reports size 0 and gets no percentage.
QString importProgressText(const ContactImport::Progress &at)
{
    if (!at.counting) {
        return QStringLiteral("주소록을 가져오고 있습니다. (%1 / %2)").arg(at.done).arg(at.total);
    }
    const QString reading = QStringLiteral("주소록 파일을 읽고 있습니다.");
    return at.bytes > 0 ? reading + QStringLiteral(" (%1%)").arg(at.bytesRead * 100 / at.bytes) : reading;
}

// The prefix and the rest of a table row's mobile text "011-1234567".
QString prefixOf(const QString &phone)
{
    return phone.left(3);
}

// mid(4) skips the dash at index 3, so "011-1234567" gives "1234567".
QString numberOf(const QString &phone)
{
    return phone.mid(4);
}

} // namespace

// m_custGrp works on the same database. The controls are built before the first tree reload, which
// expands through m_tree, and the handlers are connected last.
AddressBookCard::AddressBookCard(All_DataBase &db, QWidget *parent)
    : CardPanel(QStringLiteral("qv_mainbg.gif"), parent), m_db(db), m_custGrp(db),
      m_treeModel(new StringTreeModel(this)), m_tableModel(new TableModel1(db, this))
{
    setObjectName(QStringLiteral("grp_imagePanel1"));
    // Every control below is placed at an absolute position inside this fixed size.
    setFixedSize(341, 312);
    // A plain dialog with no filter, so the extension is checked only after a file is chosen.
    m_fileChooser = [](QWidget *owner) { return QFileDialog::getOpenFileName(owner, QStringLiteral("Open")); };
    buildControls();
    grp_getTreeReload();
    connectHandlers();
}

QLabel *AddressBookCard::formLabel(const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, this);
    label->setFont(plainFont(12));
    label->setGeometry(geometry);
    return label;
}

QLineEdit *AddressBookCard::formField(const QString &name, const QRect &geometry)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(name);
    field->setFont(plainFont(13));
    QPalette colours = field->palette();
    colours.setColor(QPalette::Text, kDarkGrey);
    field->setPalette(colours);
    field->setGeometry(geometry);
    return field;
}

void AddressBookCard::buildControls()
{
    QLabel *treeTitle = imageLabel(QStringLiteral("qv_mem_tl01.gif"), QStringLiteral("그룹 목록"), this);
    treeTitle->setObjectName(QStringLiteral("grp_JLabel3"));
    treeTitle->setGeometry(8, 6, 123, 18);
    QLabel *tableTitle = imageLabel(QStringLiteral("qv_mem_tl02.gif"), QStringLiteral("구성원 목록"), this);
    tableTitle->setObjectName(QStringLiteral("grp_JLabel4"));
    tableTitle->setGeometry(161, 6, 172, 18);

    m_tree = new StringTreeView(QStringLiteral("grp_JTree1"), m_treeModel, this);
    QPalette treeColours = m_tree->palette();
    treeColours.setColor(QPalette::Text, kDarkGrey);
    m_tree->setPalette(treeColours);
    m_tree->setGeometry(8, 26, 123, 148);

    m_table = listTable(QStringLiteral("grp_JTable1"), m_tableModel, this);
    // At 11 px the tick box, a four-syllable name and a dashed eleven-digit number fit
    // side by side in the table's width; the tree leaves it the room.
    setTableFont(m_table, 11);
    setBlackGrid(m_table);
    m_table->setColumnWidth(0, 10);
    m_table->setColumnWidth(1, 54);
    m_table->setColumnWidth(2, 90);
    // This runs after the font and the starting widths are set, so the fitting sees the 11 px
    // text.
    TextFit::fitColumns(m_table);
    // The columns hold their texts whole; what the preferred widths give beyond the
    // view is blank, not worth a scroll bar.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setGeometry(161, 26, 172, 148);

    m_addToGroup = placedImageButton(this, QStringLiteral("grp_jbtn_add"), QStringLiteral("qv_mess_pop03_but02.gif"),
                          QStringLiteral("qv_mess_pop03_but02a.gif"), QStringLiteral("◀"), QRect(134, 70, 24, 20));
    m_takeOut = placedImageButton(this, QStringLiteral("grp_jbtn_del"), QStringLiteral("qv_mess_pop03_but01.gif"),
                       QStringLiteral("qv_mess_pop03_but01a.gif"), QStringLiteral("▶"), QRect(134, 96, 24, 20));

    formLabel(QStringLiteral("그룹명"), QRect(8, 182, 44, 20));
    m_groupName = formField(QStringLiteral("grp_JTxtFld_Grp_Name"), QRect(54, 182, 96, 20));
    formLabel(QStringLiteral("설   명"), QRect(8, 206, 44, 20));
    m_groupDesc = formField(QStringLiteral("grp_JTxtFld_Grp_Desc"), QRect(54, 206, 96, 20));
    m_groupAdd = placedImageButton(this, QStringLiteral("grp_jbtn_group_add"), QStringLiteral("qv_mem_but05.gif"),
                        QStringLiteral("qv_mem_pop01_but01a.gif"), QStringLiteral("추가"), QRect(54, 231, 46, 22));
    m_groupDel = placedImageButton(this, QStringLiteral("grp_jbtn_group_del"), QStringLiteral("qv_mem_but06.gif"),
                        QStringLiteral("qv_mem_pop01_but02a.gif"), QStringLiteral("삭제"), QRect(104, 231, 46, 22));

    formLabel(QStringLiteral("구성원명"), QRect(156, 182, 48, 20));
    m_custName = formField(QStringLiteral("grp_JTxtFld_Cust_Name"), QRect(206, 182, 127, 20));
    formLabel(QStringLiteral("전화번호"), QRect(156, 206, 48, 20));
    // Only these five mobile prefixes are offered; the chosen one is sent apart from the number
    // typed next to it.
    m_telGrp = new QComboBox(this);
    m_telGrp->setObjectName(QStringLiteral("grp_JComb_tel_grp"));
    m_telGrp->addItems({QStringLiteral("011"), QStringLiteral("016"), QStringLiteral("017"), QStringLiteral("018"),
                        QStringLiteral("019")});
    m_telGrp->setFocusPolicy(Qt::TabFocus);
    m_telGrp->setFont(plainFont(12));
    m_telGrp->setGeometry(206, 206, 52, 20);
    m_telNo = formField(QStringLiteral("grp_JTxtFld_Tel_No"), QRect(260, 206, 73, 20));
    m_telNo->setContextMenuPolicy(Qt::NoContextMenu);
    new DigitFieldGuard(m_telNo,
                        {Qt::Key_Left, Qt::Key_Right, Qt::Key_Backspace, Qt::Key_End, Qt::Key_Home, Qt::Key_Delete},
                        QStringLiteral("숫자를 입력해 주세요"));
    m_custAdd = placedImageButton(this, QStringLiteral("grp_jbtn_pe_add"), QStringLiteral("qv_mem_but05.gif"),
                       QStringLiteral("qv_mem_pop01_but01a.gif"), QStringLiteral("추가"), QRect(237, 231, 46, 22));
    m_custDel = placedImageButton(this, QStringLiteral("grp_jbtn_pe_del"), QStringLiteral("qv_mem_but06.gif"),
                       QStringLiteral("qv_mem_pop01_but02a.gif"), QStringLiteral("삭제"), QRect(287, 231, 46, 22));

    m_memorialReg = placedImageButton(this, QStringLiteral("grp_jbtn_memorial_reg"), QStringLiteral("qv_mem_but07.gif"),
                           QStringLiteral("qv_mem_but07a.gif"), QStringLiteral("기념일 등록"), QRect(8, 268, 158, 26));
    m_import = placedImageButton(this, QStringLiteral("grp_JButton1"), QStringLiteral("qv_mem_but08.gif"),
                      QStringLiteral("qv_mem_but08a.gif"), QStringLiteral("주소록 가져오기"), QRect(172, 268, 161, 26));

    // Tab cycles through the five controls of the member form and back to the name. The group
    // form's fields and its buttons are chained as two separate pairs.
    setTabOrder(m_custName, m_telGrp);
    setTabOrder(m_telGrp, m_telNo);
    setTabOrder(m_telNo, m_custAdd);
    setTabOrder(m_custAdd, m_custDel);
    setTabOrder(m_custDel, m_custName);
    setTabOrder(m_groupName, m_groupDesc);
    setTabOrder(m_groupAdd, m_groupDel);
}

void AddressBookCard::connectHandlers()
{
    connect(m_custAdd, &QPushButton::clicked, this, &AddressBookCard::grp_jbtnPeAdd_actionPerformed);
    connect(m_custDel, &QPushButton::clicked, this, &AddressBookCard::grp_jbtnPeDel_actionPerformed);
    connect(m_addToGroup, &QPushButton::clicked, this, &AddressBookCard::grp_jbtnAdd_actionPerformed);
    connect(m_takeOut, &QPushButton::clicked, this, &AddressBookCard::grp_jbtnDel_actionPerformed);
    connect(m_groupAdd, &QPushButton::clicked, this, &AddressBookCard::grp_jbtnGroupAdd_actionPerformed);
    connect(m_groupDel, &QPushButton::clicked, this, &AddressBookCard::grp_jbtnGroupDel_actionPerformed);
    connect(m_memorialReg, &QPushButton::clicked, this, &AddressBookCard::grp_jbtnMemorialReg_actionPerformed);
    connect(m_import, &QPushButton::clicked, this, &AddressBookCard::grp_JButton1_actionPerformed);
    connect(m_tree, &QTreeView::clicked, this, &AddressBookCard::grp_JTree1_mouseClicked);
}

void AddressBookCard::grp_getTreeReload()
{
    // A failed tree query gives an empty list, leaving only the root, which is expanded so the
    // groups show at once.
    m_treeModel->setItems(kRoot, m_db.getCust_grp_tree(User::userid).value_or(QList<All_DataBase::TreeItem>{}));
    m_tree->expand(m_treeModel->rootIndex());
}

void AddressBookCard::grp_getTableReload()
{
    m_tableModel->changeTable();
}

// Used after member changes. Adding a group reloads only the tree and emits historyListsChanged
// instead.
void AddressBookCard::reloadMembers()
{
    grp_getTreeReload();
    grp_getTableReload();
    emit memberListChanged();
}

// Checks one value for the characters the server reads as structure. On failure it tells the user
// and focuses the offending field, so callers only have to return.
bool AddressBookCard::sendable(const QString &text, QWidget *field)
{
    if (Socket_Client_log::isSendable(text)) {
        return true;
    }
    MessageBoxes::notice(this, QStringLiteral("&, = 문자는 사용할 수 없습니다."));
    field->setFocus();
    return false;
}

void AddressBookCard::clearCustomerFields()
{
    m_telNo->clear();
    m_custName->clear();
    m_telGrp->setCurrentText(kDefaultPrefix);
    m_custName->setFocus();
}

void AddressBookCard::clearGroupFields()
{
    m_groupName->clear();
    m_groupDesc->clear();
    m_groupName->setFocus();
}

void AddressBookCard::grp_jbtnPeAdd_actionPerformed()
{
    const QString number = m_telNo->text();
    const QString name = m_custName->text();
    const QString prefix = m_telGrp->currentText();
    // The number is the part after the prefix and must be 1 to 8 characters; the guard on the
    // field keeps it to digits.
    if (number.isEmpty() || number.size() > 8) {
        MessageBoxes::notice(this, QStringLiteral("전화번호를 정확히 입력해 주세요"));
        m_telNo->setFocus();
        return;
    }
    if (name.isEmpty()) {
        MessageBoxes::notice(this, QStringLiteral("구성원을 입력해 주세요"));
        m_custName->setFocus();
        return;
    }
    if (!sendable(name, m_custName)) {
        return;
    }
    // Built once and used twice, to measure with fits and then to send, so the request that was
    // measured is the one sent.
    const auto request = [&](Socket_Client_log &client) {
        client.setCust_mst(User::userid, prefix, number, name, User::login_time);
    };
    // A pasted name can be too long for one request; the server is not to blame then.
    if (!Socket_Client_log::fits(request)) {
        MessageBoxes::tooLongToSend(this);
        m_custName->setFocus();
        return;
    }
    Socket_Client_log client;
    request(client);
    if (client.failed()) {
        MessageBoxes::serverUnreachable(this);
        return;
    }
    // Reached only after the server request went through; then the lists are reloaded and the form
    // is cleared for the next member.
    m_db.setCust(prefix, number, name, User::userid, User::login_time);
    reloadMembers();
    clearCustomerFields();
}

// Deletes each ticked row, server first. At the first transport failure it stops, the rows already
// deleted stay deleted, and the lists are still reloaded so they show what went.
void AddressBookCard::grp_jbtnPeDel_actionPerformed()
{
    const QList<TableModel1::Row> rows = m_tableModel->rows();
    const bool anyTicked =
        std::any_of(rows.begin(), rows.end(), [](const TableModel1::Row &row) { return row.ticked; });
    if (!anyTicked) {
        MessageBoxes::notice(this, QStringLiteral("삭제할 구성원을 선택하여 주십시요."));
        return;
    }
    bool offline = false;
    for (const TableModel1::Row &row : rows) {
        if (!row.ticked) {
            continue;
        }
        Socket_Client_log client;
        // The row's phone text, such as "011-1234567", is split into the prefix and number that
        // the server is keyed on.
        client.del_cust_mst(User::userid, prefixOf(row.phone), numberOf(row.phone));
        if (client.failed()) {
            offline = true;
            break;
        }
        m_custGrp.cust_delete(prefixOf(row.phone), numberOf(row.phone), User::userid);
    }
    reloadMembers();
    if (offline) {
        MessageBoxes::serverUnreachable(this);
        return;
    }
    clearCustomerFields();
}

// Adds the ticked table rows to the group selected in the tree. Ticks are checked before the tree,
// so with nothing ticked the selection is never looked at.
void AddressBookCard::grp_jbtnAdd_actionPerformed()
{
    const QList<TableModel1::Row> rows = m_tableModel->rows();
    const bool anyTicked =
        std::any_of(rows.begin(), rows.end(), [](const TableModel1::Row &row) { return row.ticked; });
    if (!anyTicked) {
        MessageBoxes::notice(this, QStringLiteral("트리 혹은 테이블에서 항목을 선택하세요"));
        m_custName->setFocus();
        return;
    }
    const Node node = m_tree->selectedNode();
    // With nothing selected in the tree it returns without a notice.
    if (node == Node::None) {
        return;
    }
    if (node != Node::Group) {
        MessageBoxes::notice(this, QStringLiteral("Corvella에서 그룹을 선택하세요"));
        // When the root is selected, focus stays where it is; any other node that is not a group
        // sends focus to the name field.
        if (node != Node::Root) {
            m_custName->setFocus();
        }
        return;
    }
    // A group node's display text is the group name that the server and the store use.
    const QString group = m_tree->currentIndex().data().toString();
    bool offline = false;
    for (const TableModel1::Row &row : rows) {
        if (!row.ticked) {
            continue;
        }
        Socket_Client_log client;
        client.setCust_grp_lst(User::userid, prefixOf(row.phone), numberOf(row.phone), group, row.name,
                               User::login_time);
        if (client.failed()) {
            offline = true;
            break;
        }
        // Written locally only after this row's request succeeded; rows before a failure stay in
        // the group.
        m_db.setCust_grp_lst(prefixOf(row.phone), numberOf(row.phone), row.name, group, User::userid, User::login_time);
    }
    reloadMembers();
    if (offline) {
        MessageBoxes::serverUnreachable(this);
        return;
    }
    m_custName->setFocus();
}

void AddressBookCard::grp_jbtnDel_actionPerformed()
{
    // Takes the selected member out of its group. Every other kind of node either explains why or
    // returns.
    const Node node = m_tree->selectedNode();
    switch (node) {
    case Node::None:
        return;
    case Node::Placeholder:
        MessageBoxes::notice(this, QStringLiteral("등록된 구성원이 없습니다."));
        m_custName->setFocus();
        return;
    case Node::Root:
        MessageBoxes::notice(this, QStringLiteral("Corvella에서 이름을 선택하세요"));
        return;
    case Node::Group:
        MessageBoxes::notice(this, QStringLiteral("Corvella에서 이름을 선택하세요"));
        m_custName->setFocus();
        return;
    case Node::Member:
        break;
    }
    const QModelIndex member = m_tree->currentIndex();
    // A member node's parent is its group.
    const QString group = member.parent().data().toString();
    const QString name = member.data().toString();
    Socket_Client_log client;
    client.del_cust_grp_lst(User::userid, group, name);
    if (client.failed()) {
        MessageBoxes::serverUnreachable(this);
        return;
    }
    // By group and name, as the server removes it: every member of that name in the group goes.
    m_db.del_name_CustGrp_lst(group, name, User::userid);
    reloadMembers();
    m_custName->setFocus();
}

void AddressBookCard::grp_jbtnGroupAdd_actionPerformed()
{
    // Limits: the name must be 1 to 15 characters and the description 1 to 35. An over-long value
    // is cleared and an empty one only focused, so a 16-character name has to be typed again.
    const QString group = m_groupName->text();
    const QString desc = m_groupDesc->text();
    if (group.isEmpty()) {
        MessageBoxes::notice(this, QStringLiteral("그룹명을 입력해 주세요"));
        m_groupName->setFocus();
        return;
    }
    if (group.size() > 15) {
        MessageBoxes::notice(this, QStringLiteral("그룹명의 길이는 15자 이하입니다."));
        m_groupName->clear();
        m_groupName->setFocus();
        return;
    }
    if (desc.isEmpty()) {
        MessageBoxes::notice(this, QStringLiteral("그룹정보를 입력해 주세요"));
        m_groupDesc->setFocus();
        return;
    }
    if (desc.size() > 35) {
        MessageBoxes::notice(this, QStringLiteral("그룹정보의길이는 35자 이하입니다."));
        m_groupDesc->clear();
        m_groupDesc->setFocus();
        return;
    }
    // || stops at the first failure, so the description is checked only when the name passes, and
    // only one notice shows.
    if (!sendable(group, m_groupName) || !sendable(desc, m_groupDesc)) {
        return;
    }
    Socket_Client_log client;
    client.setGrp_mst(group, User::userid, desc, User::login_time);
    if (client.failed()) {
        MessageBoxes::serverUnreachable(this);
        return;
    }
    m_db.setGrp_mst(group, desc, User::userid, User::login_time);
    // Adding a group changes no members, so only the tree is reloaded.
    grp_getTreeReload();
    emit historyListsChanged();
    clearGroupFields();
}

void AddressBookCard::grp_jbtnGroupDel_actionPerformed()
{
    // Deletes the group named in the name field, which a click on a group in the tree fills in.
    const QString group = m_groupName->text();
    if (group.isEmpty()) {
        MessageBoxes::notice(this, QStringLiteral("그룹명을 선택하세요"));
        clearGroupFields();
        return;
    }
    if (!sendable(group, m_groupName)) {
        return;
    }
    // A null answer returns without a notice; a count below 1 means the group is not in the store,
    // and nothing is sent.
    const QString count = m_db.getGrp_count(group);
    if (count.isNull()) {
        return;
    }
    if (count.toInt() < 1) {
        MessageBoxes::notice(this, QStringLiteral("삭제할 그룹이 존재하지 않습니다."));
        clearGroupFields();
        return;
    }
    Socket_Client_log client;
    client.delGrp_mst(group, User::userid);
    if (client.failed()) {
        MessageBoxes::serverUnreachable(this);
        return;
    }
    // After the server delete, the group row is removed locally and then its memberships, and both
    // lists are reloaded.
    m_db.delGrp_mst(group, User::userid);
    m_db.del_grp_CustGrp_lst(group, User::userid);
    reloadMembers();
    clearGroupFields();
}

void AddressBookCard::grp_jbtnMemorialReg_actionPerformed()
{
    emit memorialRegisterRequested();
    m_custName->setFocus();
}

void AddressBookCard::grp_JTree1_mouseClicked()
{
    // A click on a group fills both group fields, so the delete button acts on it; a click on any
    // other node clears them.
    const Node node = m_tree->selectedNode();
    if (node == Node::None) {
        return;
    }
    if (node != Node::Group) {
        m_groupName->clear();
        m_groupDesc->clear();
        return;
    }
    const QString group = m_tree->currentIndex().data().toString();
    m_groupName->setText(group);
    m_groupDesc->setText(m_db.getGrpMst_Desc(group, User::userid));
}

void AddressBookCard::grp_JButton1_actionPerformed()
{
    // The reminder about the column order shows before the dialog, on every import.
    MessageBoxes::notice(this, QStringLiteral("전화번호,이름,그룹명,이메일주소 순서로 입력하셨나요?\n"
                                              "전화번호,이름,그룹명은 필수입력사항입니다"));
    const QString path = m_fileChooser(window());
    if (path.isEmpty()) {
        return;
    }
    const QString fileName = QFileInfo(path).fileName();
    // The extension is what follows the last dot and is compared with case: "book.CSV" is refused,
    // and so is a name without a dot.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    Trace::line(QStringLiteral("파일 확장자:") + extension);
    if (extension != QLatin1String("csv")) {
        MessageBoxes::notice(this, QStringLiteral("엑셀에서 파일형식을 *.csv로 저장하시면 됩니다\n"
                                                  "텍스트파일은 각항목을 ,로 구분합니다"));
        return;
    }
    getContents(path);
}

void AddressBookCard::getContents(const QString &path)
{
    // After any outcome but Unreadable the lists are reloaded, since the lines before an Offline
    // or CutShort end are already stored.
    const ContactImport::Result result = importWithProgress(path);
    if (result.outcome == ContactImport::Outcome::Unreadable) {
        MessageBoxes::notice(this, QStringLiteral("파일을 읽을 수 없습니다.\n") + QDir::toNativeSeparators(path));
        return;
    }
    if (result.outcome == ContactImport::Outcome::Offline) {
        MessageBoxes::serverUnreachable(this);
    } else {
        QString summary = QStringLiteral("총 [%1]건의 데이터를 입력하였습니다").arg(result.count);
        // For example, count 5 and skipped 2 with CutShort give three lines: 5 entered, 2 skipped,
        // and the rest unread.
        if (result.skipped > 0) {
            summary += QStringLiteral("\n입력할 수 없는 [%1]건은 건너뛰었습니다").arg(result.skipped);
        }
        if (result.outcome == ContactImport::Outcome::CutShort) {
            summary += QStringLiteral("\n파일의 나머지는 읽을 수 없어 입력하지 못했습니다");
        }
        MessageBoxes::notice(this, summary);
    }
    grp_getTreeReload();
    grp_getTableReload();
    emit historyListsChanged();
    emit memberListChanged();
}

ContactImport::Result AddressBookCard::importWithProgress(const QString &path)
{
    // Each line is a few requests, so over a real network a long file takes minutes;
    // a large file takes a while even when no line is sent. Not modal: a modal
    // progress dialog lets every event through, clicks included, each time its value
    // moves; the request waits and the reading of the file keep it painted. No cancel
    // button, since an import is not undone half way.
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("grp_import_progress"));
    progress.setWindowTitle(QStringLiteral("주소록 가져오기"));
    progress.setWindowModality(Qt::NonModal);
    progress.setCancelButton(nullptr);
    // With auto reset off, reaching the maximum does not reset and hide the dialog while the
    // callback is still updating it.
    progress.setAutoReset(false);
    progress.setMinimumDuration(kImportProgressAfterMs);
    ContactImport contacts(m_db);
    // m_contactFileOpener may be empty; ContactImport then opens the file itself.
    contacts.setOpener(m_contactFileOpener);
    // The timer starts invalid, so the first call sets the label at once.
    QElapsedTimer sinceText;
    contacts.setProgress([&progress, &sinceText](const ContactImport::Progress &at) {
        // While the lines are counted only the bytes read tell how far it has come;
        // the bar then only shows that it is busy.
        const bool measured = !at.counting && at.bytes > 0;
        // A maximum of 0 turns the bar into a busy indicator. Switching between 0 and 1000
        // invalidates the timer, so the label changes at once when the pass changes.
        const int maximum = measured ? kImportProgressSteps : 0;
        if (progress.maximum() != maximum) {
            progress.setMaximum(maximum);
            sinceText.invalidate();
        }
        // The text is laid out at most about every 33 ms: calls at 0, 10 and 40 ms update it at 0
        // and 40.
        if (!sinceText.isValid() || sinceText.elapsed() >= kImportProgressTextEveryMs) {
            progress.setLabelText(importProgressText(at));
            sinceText.start();
        }
        // Called from the start, so the dialog shows once the import has run for a
        // moment, whichever pass it is in.
        progress.setValue(measured ? int(at.bytesRead * kImportProgressSteps / at.bytes) : 0);
    });
    // The card owns the overwrite question. run returns only after both passes, and the dialog
    // closes as it leaves scope.
    return contacts.run(path, this);
}
