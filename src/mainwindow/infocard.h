#pragma once

#include "cardpanel.h"

class ImageButton;
class QLineEdit;

// Card "one": five picture rows and, on the bottom line, the personal-data
// button, the balance and the top-up button. The main window handles the buttons.
class InfoCard : public CardPanel
{
    Q_OBJECT

public:
    explicit InfoCard(QWidget *parent = nullptr);

    QLineEdit *mf_jtxt_mf_charge() const { return m_charge; }
    ImageButton *mf_jbtn_money_add() const { return m_moneyAdd; }
    ImageButton *mf_jbtn_person_modify() const { return m_personModify; }

private:
    QLineEdit *m_charge;
    ImageButton *m_moneyAdd;
    ImageButton *m_personModify;
};
