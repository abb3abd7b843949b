#pragma once

#include "all_database.h"

#include <QDialog>

class ImageButton;
class QComboBox;
class QLineEdit;
class QTableView;
class StringTreeModel;
class StringTreeView;
class TableModel_MEMO;

// The anniversary register: the subscriber's groups and members as a tree, the
// anniversaries of the member picked, and the date and kind of a new one. Each member
// node keeps its customer's phone, and every change acts on that customer. A change is
// sent to the account server first and applied to the store only when the request
// went out and a reply came back. Closing writes and undoes nothing.
class Memorial_Form : public QDialog
{
    Q_OBJECT

public:
    explicit Memorial_Form(QWidget *parent = nullptr);

    StringTreeModel *treeModel() const { return m_stringTreeModel1; }
    TableModel_MEMO *tableModel() const { return m_tm; }

    // Shown at 706,250.
    void setVisible(bool visible) override;

    void jbtnAdd_actionPerformed();
    void jbtnDel_actionPerformed();
    void jbtnCancel_actionPerformed();
    void jbtnConfirm_actionPerformed();
    void JTree1_mouseClicked();

private:
    void buildControls();
    QComboBox *combo(const QString &name, const QStringList &items, const QRect &geometry);
    void connectHandlers();
    void warn(const QString &text);

    All_DataBase m_db;
    TableModel_MEMO *m_tm = nullptr;
    StringTreeModel *m_stringTreeModel1 = nullptr;

    StringTreeView *m_tree = nullptr;
    QTableView *m_table = nullptr;
    QLineEdit *m_year = nullptr;
    QComboBox *m_month = nullptr;
    QComboBox *m_day = nullptr;
    QComboBox *m_kinds = nullptr;
    ImageButton *m_add = nullptr;
    ImageButton *m_del = nullptr;
    ImageButton *m_cancel = nullptr;
    ImageButton *m_confirm = nullptr;
};
