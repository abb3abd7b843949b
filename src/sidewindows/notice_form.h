#pragma once

#include "all_database.h"

#include <QDialog>
#include <QPointer>

class Corvella;
class ImageButton;
class NewsModel;
class QListView;
class QStringListModel;
class QTableView;

// The reminder and notice window, opened once after sign-in: the due anniversaries
// with a tick each, whose reminders the confirm button books, and the service's
// notices. Not modal; the close box only hides it.
class Notice_Form : public QDialog
{
    Q_OBJECT

public:
    Notice_Form();
    // The main window is refreshed after a booking; it may be gone by then.
    Notice_Form(const QString &title, Corvella *main);

    NewsModel &newsModel() const { return *m_nm; }

    // Placed at 550,200 at every show.
    void setVisible(bool visible) override;
    // The notices, one line per piece of the server's reply.
    static QStringList getList();

public slots:
    void JButton2_actionPerformed();
    void JButton1_actionPerformed();

private:
    void buildControls();
    // The history lists and both balance fields, after reminders were booked and charged.
    void refreshMainWindow();

    All_DataBase m_db;
    NewsModel *m_nm = nullptr;
    QStringListModel *m_stringListModel1 = nullptr;
    QTableView *m_table = nullptr;
    QListView *m_list = nullptr;
    ImageButton *m_confirm = nullptr;
    ImageButton *m_close = nullptr;
    QPointer<Corvella> m_main;
};
