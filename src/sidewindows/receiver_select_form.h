#pragma once

#include "all_database.h"
#include "stringtreeview.h"

#include <QDialog>

class Corvella;
class ImageButton;
class QTableView;
class StringTreeModel;
class TableModel;
class User;

// The recipient picker: the subscriber's groups and members as a tree on the left,
// the chosen memberships as a table on the right. Confirm hands every row to the
// message card; nothing else leaves the picker, and the store is only read.
class Receiver_Select_Form : public QDialog
{
    Q_OBJECT

public:
    Receiver_Select_Form();

    void setParent_(Corvella *window) { m_window = window; }
    TableModel &tableModel() const { return *m_tm; }
    QTreeView *tree() const { return m_tree; }

    // Placed at 705,250 at every show.
    void setVisible(bool visible) override;

public slots:
    void jbtnAdd_actionPerformed();
    void jbtnDel_actionPerformed();
    void jbtnConfirm_actionPerformed();
    void jbtnCancel_actionPerformed();
    void Receiver_Select_Form_WindowClosing();

protected:
    // Only the close box closes spontaneously; the buttons close through their handlers.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    // The memberships under a tree node; a member is found by the phone behind its node.
    QList<User> memberships(const QModelIndex &node);

    All_DataBase m_db;
    TableModel *m_tm = nullptr;
    StringTreeModel *m_stringTreeModel1 = nullptr;
    StringTreeView *m_tree = nullptr;
    QTableView *m_table = nullptr;
    ImageButton *m_add = nullptr;
    ImageButton *m_del = nullptr;
    ImageButton *m_cancel = nullptr;
    ImageButton *m_confirm = nullptr;
    Corvella *m_window = nullptr;
};
