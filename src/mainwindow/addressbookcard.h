#pragma once

#include "cardpanel.h"
#include "contactimport.h"
#include "cust_grp.h"

#include <functional>

class All_DataBase;
class ImageButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class StringTreeModel;
class StringTreeView;
class TableModel1;

// Card "three" of the main window: the group tree, the customer table and the forms
// that change them. Every change is sent to the account server first and applied to
// the store only when the request went out and a reply came back.
class AddressBookCard : public CardPanel
{
    Q_OBJECT

public:
    // Answers the chosen contact file's path, or an empty text when cancelled.
    using FileChooser = std::function<QString(QWidget *owner)>;

    explicit AddressBookCard(All_DataBase &db, QWidget *parent = nullptr);

    void setFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }
    // Opens the chosen contact file; unset, the import opens it as a file.
    void setContactFileOpener(ContactImport::Opener opener) { m_contactFileOpener = std::move(opener); }

    void grp_getTreeReload();
    void grp_getTableReload();
    // The import proper, from the contact file at path.
    void getContents(const QString &path);

    StringTreeModel *treeModel() const { return m_treeModel; }
    TableModel1 *tableModel() const { return m_tableModel; }

    void grp_jbtnPeAdd_actionPerformed();
    void grp_jbtnPeDel_actionPerformed();
    void grp_jbtnAdd_actionPerformed();
    void grp_jbtnDel_actionPerformed();
    void grp_jbtnGroupAdd_actionPerformed();
    void grp_jbtnGroupDel_actionPerformed();
    void grp_jbtnMemorialReg_actionPerformed();
    void grp_JButton1_actionPerformed();
    void grp_JTree1_mouseClicked();

signals:
    // The sending-history card's member list must be read again.
    void memberListChanged();
    // The sending-history card's reservation and sent lists must be read again.
    void historyListsChanged();
    // The anniversary register is to be shown modally.
    void memorialRegisterRequested();

private:
    void buildControls();
    void connectHandlers();
    QLabel *formLabel(const QString &text, const QRect &geometry);
    QLineEdit *formField(const QString &name, const QRect &geometry);
    // Refuses text the account server would read as structure, with its notice.
    bool sendable(const QString &text, QWidget *field);
    void clearCustomerFields();
    void clearGroupFields();
    void reloadMembers();
    // The import, with a progress dialog once it has run for a moment.
    ContactImport::Result importWithProgress(const QString &path);

    All_DataBase &m_db;
    Cust_Grp m_custGrp;
    StringTreeModel *m_treeModel = nullptr;
    TableModel1 *m_tableModel = nullptr;
    FileChooser m_fileChooser;
    ContactImport::Opener m_contactFileOpener;

    StringTreeView *m_tree = nullptr;
    QTableView *m_table = nullptr;
    ImageButton *m_addToGroup = nullptr;
    ImageButton *m_takeOut = nullptr;
    QLineEdit *m_groupName = nullptr;
    QLineEdit *m_groupDesc = nullptr;
    ImageButton *m_groupAdd = nullptr;
    ImageButton *m_groupDel = nullptr;
    QLineEdit *m_custName = nullptr;
    QComboBox *m_telGrp = nullptr;
    QLineEdit *m_telNo = nullptr;
    ImageButton *m_custAdd = nullptr;
    ImageButton *m_custDel = nullptr;
    ImageButton *m_import = nullptr;
    ImageButton *m_memorialReg = nullptr;
};
