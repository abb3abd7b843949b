#pragma once

#include "cardpanel.h"

class AddrTableModel;
class All_DataBase;
class CheckableTableModel;
class HistoryListModel;
class ImageButton;
class MyTableModel;
class MyTableModel2;
class QTabWidget;
class QTableView;

// Card "four" of the main window: the reservation list, the sent list and the member
// list on three tabs. The lists are read when reload() asks, not when the card is built.
// The sent and member lists delete ticked rows; each list exports to a tab-separated
// file in the export folder, which is then opened on the desktop.
class HistoryCard : public CardPanel
{
    Q_OBJECT

public:
    explicit HistoryCard(All_DataBase &db, QWidget *parent = nullptr);

    MyTableModel *myModel() const { return m_myModel; }
    MyTableModel2 *myModel2() const { return m_myModel2; }
    AddrTableModel *myModel3() const { return m_myModel3; }

    // Re-reads the reservation and sent lists, and with withMemberList the member list.
    void reload(bool withMemberList);

    void list_btnDown_actionPerformed();
    void list_btnDown2_actionPerformed();
    void list_btn_Down3_actionPerformed();
    void list_btnDel2_actionPerformed();
    void list_btn_Del3_actionPerformed();

signals:
    // Memberships were removed: the address-book card's tree and table must be read again.
    void addressBookReloadRequested();

private:
    QWidget *addPage(const QString &name, const QString &tabTitle, const QString &titleName, const QString &titleImage,
                     CheckableTableModel *model, const QString &tableName, const QList<int> &widths);
    ImageButton *pageButton(QWidget *page, const QString &name, const QString &image, const QString &pressed,
                            const QString &text, int x);
    void exportList(HistoryListModel &model, const QString &fileName);

    MyTableModel *m_myModel = nullptr;
    MyTableModel2 *m_myModel2 = nullptr;
    AddrTableModel *m_myModel3 = nullptr;
    QTabWidget *m_tabs = nullptr;
};
