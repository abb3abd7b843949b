#pragma once

#include "cardpanel.h"
#include "cust_grp.h"

class All_DataBase;
class ImageButton;
class QComboBox;
class QLineEdit;
class QTableView;
class TableModel_Code;

// Card "five" of the main window: the subscriber's anniversary kinds, the sending
// method (shown, never changed) and the reminder timing. A kind is sent to the account
// server first and applied to the store only when the request went out and a reply
// came back; the timing is stored locally only.
class SettingsCard : public CardPanel
{
    Q_OBJECT

public:
    explicit SettingsCard(All_DataBase &db, QWidget *parent = nullptr);

    TableModel_Code *tableModel() const { return m_tm; }

    void func_JBtn_Code_Insert_actionPerformed();
    void func_JBtnCodeDel_actionPerformed();
    void func_JCmbMemDay_itemStateChanged();
    void func_JCmbHour_itemStateChanged();
    void func_JCmbMinu_itemStateChanged();

private:
    void buildControls();
    QComboBox *timingCombo(const QString &name, int count, int digits, const QRect &geometry);
    // Selects the stored timing where each part is an item of its combo; any other
    // combo shows no choice, so the card never shows a time that is not stored.
    void showStoredTiming();
    void connectHandlers();
    void storeTiming();
    void warn(const QString &text);

    All_DataBase &m_db;
    Cust_Grp m_cg;
    TableModel_Code *m_tm = nullptr;

    QTableView *m_table = nullptr;
    QLineEdit *m_name = nullptr;
    ImageButton *m_insert = nullptr;
    ImageButton *m_delete = nullptr;
    QComboBox *m_smsType = nullptr;
    QComboBox *m_memDay = nullptr;
    QComboBox *m_hour = nullptr;
    QComboBox *m_minute = nullptr;
};
