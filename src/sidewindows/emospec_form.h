#pragma once

#include "all_database.h"

#include <QDialog>

class Corvella;
class ImageButton;
class QLineEdit;
class QTabWidget;
class QTreeView;
class StringTreeModel;

// The special-character and emoticon picker: a grid of 50 characters and short
// emoticons, and the stored emoticons by category. Every pick changes the message
// card's text at once (its counters follow the text); the picker stays open.
class EmoSpec_Form : public QDialog
{
    Q_OBJECT

public:
    EmoSpec_Form();

    void setParent_(Corvella *window) { m_window = window; }
    QTreeView *tree() const { return m_tree; }

    // Placed at 134,250 at every show.
    void setVisible(bool visible) override;

public slots:
    // Appends the cell's text to the end of the message.
    void jtxtEmo_mousePressed(QLineEdit *cell);
    // Replaces the message with the text stored under the pressed node's title (none empties it).
    void JTree1_mousePressed(const QModelIndex &index);
    void JButton1_actionPerformed();
    void EmoSpecForm_windowClosing();

protected:
    // The cells are read-only fields; every press on one, however quick, is a pick.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Only the close box closes spontaneously; the close button has its own handler.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    QWidget *buildGrid();

    All_DataBase m_db;
    StringTreeModel *m_stringTreeModel1 = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTreeView *m_tree = nullptr;
    ImageButton *m_close = nullptr;
    QList<QLineEdit *> m_cells;
    Corvella *m_window = nullptr;
};
