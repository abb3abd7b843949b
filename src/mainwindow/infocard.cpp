/*
 * Builds the information card as a fixed layout: the five picture rows from kPictures are stacked
 * from the top, and the bottom line holds the personal-data button, the read-only balance field
 * with its caption and unit, and the top-up button. Only the two buttons and the balance field are
 * kept in members, for the main window to reach through the accessors; the labels are owned by the
 * card through Qt parenting.
 */
#include "infocard.h"

#include "imagebutton.h"
#include "textfit.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// One picture row: the object name its label gets, the image file, and the text handed to
// imageLabel as the fallback.
struct Picture
{
    const char *name;
    const char *image;
    const char *fallback;
};

constexpr Picture kPictures[] = {
    {"mf_jbtnChat", "qv_main_img01.gif", "Corvella"},  {"mf_jbtnSms", "qv_main_img02.gif", "메시지 전송"},
    {"mf_jbtnList", "qv_main_img03.gif", "발송 내역"}, {"mf_jbtnAddr", "qv_main_img04.gif", "그룹구성원 관리"},
    {"mf_jbtnConfig", "qv_main_img05.gif", "설정"},
};
// Five rows at this pitch end at y 270, so the bottom line at 280 stays clear of the last picture.
constexpr int kPictureHeight = 54;
constexpr int kBottomLine = 280;

} // namespace

InfoCard::InfoCard(QWidget *parent) : CardPanel(QString(), parent)
{
    setObjectName(QStringLiteral("mf_imagePanel"));
    int y = 0;
    for (const Picture &picture : kPictures) {
        QLabel *label = imageLabel(QString::fromLatin1(picture.image), QString::fromUtf8(picture.fallback), this);
        label->setObjectName(QString::fromLatin1(picture.name));
        label->setGeometry(0, y, 341, kPictureHeight);
        y += kPictureHeight;
    }

    m_personModify = new ImageButton(QStringLiteral("qv_per02.gif"), QStringLiteral("qv_per02a.gif"),
                                     QStringLiteral("개인정보 수정"), this);
    m_personModify->setObjectName(QStringLiteral("mf_jbtn_person_modify"));
    m_personModify->setGeometry(8, kBottomLine, 90, 24);

    auto *balance = new QLabel(QStringLiteral("잔액"), this);
    balance->setObjectName(QStringLiteral("mf_jlable_charge"));
    // Caption and field sit two pixels below the 24-pixel buttons, so their 20-pixel height is
    // centred on the same line.
    balance->setGeometry(112, kBottomLine + 2, 30, 20);

    m_charge = new QLineEdit(this);
    m_charge->setObjectName(QStringLiteral("mf_jtxt_mf_charge"));
    m_charge->setReadOnly(true);
    m_charge->setAlignment(Qt::AlignRight);
    m_charge->setGeometry(144, kBottomLine + 2, 100, 20);
    // The balance comes from the server: however many digits it has, all show.
    TextFit::keepWhole(m_charge);

    auto *won = new QLabel(QStringLiteral("원"), this);
    won->setObjectName(QStringLiteral("mf_jlable_won"));
    won->setStyleSheet(QStringLiteral("color: rgb(64, 64, 64);"));
    won->setGeometry(248, kBottomLine + 2, 16, 20);

    m_moneyAdd = new ImageButton(QStringLiteral("qv_chabut02.gif"), QStringLiteral("qv_chabut02a.gif"),
                                 QStringLiteral("충전"), this);
    m_moneyAdd->setObjectName(QStringLiteral("mf_jbtn_money_add"));
    m_moneyAdd->setGeometry(271, kBottomLine, 62, 24);
}
