/*
 * Builds the message card and runs a send from it. The constructor lays out the controls and wires
 * the message, send, address-book and emoticon buttons. send_msg checks the fields in a fixed
 * order, fills a Batch only once every check has passed, and hands it to run, which drives a
 * SendRun over the main window's gateway client and store. The outcome then decides whether the
 * form is cleared or only the recipients not yet reached stay addressed. The picks that setPicked
 * stores in m_picked are what send_msg pairs with the typed numbers.
 */
#include "messagecard.h"

#include "all_database.h"
#include "corvella.h"
#include "digitfieldguard.h"
#include "disabledtext.h"
#include "imagebutton.h"
#include "messagerules.h"
#include "reservationmoment.h"
#include "seams.h"
#include "sendrun.h"
#include "sidewindowopener.h"
#include "socket_client.h"
#include "socket_client_log.h"
#include "textfit.h"
#include "trace.h"
#include "user.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSet>

#include <limits>
#include <numeric>

namespace {

// Warning texts shown through MessageBoxes; kNone is also written to the log for a recipient
// without a picked group or name.
const QString kBadNumber = QStringLiteral("전화번호를 정확히 입력해 주십시요.");
const QString kNoMessage = QStringLiteral("전송할 메시지를 입력하십시요.");
const QString kLowBalance = QStringLiteral("잔액이부족합니다. 코인을 충전하세요");
const QString kBadMoment = QStringLiteral("예약 시간을 정확히 선택해 주십시요.");
const QString kDigitsOnly = QStringLiteral("숫자를 입력해 주세요");
const QString kNone = QStringLiteral("없음");
const QString kPlaceholdersOnly = QStringLiteral("[n] 외에 보낼 내용을 입력하십시요.");

// Names the first recipient without a name, and how many more there are.
QString unnamedText(const QStringList &numbers, const QList<qsizetype> &unnamed)
{
    // The caller passes a non-empty list. Example: numbers 0111, 0162 and 0173 with unnamed
    // indices 1 and 2 give "0162 외 1명".
    QString who = numbers.at(unnamed.first());
    if (unnamed.size() > 1) {
        who += QStringLiteral(" 외 %1명").arg(unnamed.size() - 1);
    }
    return QStringLiteral("이름이 없는 수신자(%1)에게는 [n]이 들어간 메시지를 보낼 수 없습니다.").arg(who);
}

QString twoDigits(int value)
{
    // Zero-padded to two places: 7 gives "07", 12 stays "12".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QStringList twoDigitItems(int first, int last)
{
    // twoDigitItems(1, 12) gives "01" to "12"; these combo texts are what
    // ReservationMoment::fromParts later parses.
    QStringList items;
    for (int value = first; value <= last; ++value) {
        items << twoDigits(value);
    }
    return items;
}

QLabel *label(const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setGeometry(geometry);
    return result;
}

} // namespace

// Everything one send needs, fixed when the checks have passed.
struct MessageCard::Batch
{
    // numbers, texts, picks and pieces run in parallel: entry i of each belongs to the recipient
    // numbers[i].
    QStringList numbers;
    QStringList texts;
    // One per number: its group and name, null for a number that was not picked.
    QList<MessageRules::Pick> picks;
    QString message;
    QString sender;
    QString balance;
    // The pieces each recipient is charged.
    QList<int> pieces;
    bool immediate = true;
    // Both moments stay empty for an immediate send and are set only once a reservation time has
    // passed its checks.
    QString gatewayMoment;
    QString logMoment;
};

MessageCard::MessageCard(All_DataBase &db, Socket_Client &sc, QWidget *parent)
    : CardPanel(QStringLiteral("qv_mainbg01.gif"), parent), m_db(db), m_sc(sc)
{
    setObjectName(QStringLiteral("msg_card"));
    // The controls must exist before the connects and guards below, which use the member pointers.
    buildControls();

    connect(m_message, &QPlainTextEdit::textChanged, this, &MessageCard::msg_jtxtaMessage_textChanged);
    connect(m_send, &QPushButton::clicked, this, &MessageCard::msg_jbtnMsgSend_actionPerformed);
    connect(m_addressBook, &QPushButton::clicked, this, &MessageCard::msg_jbtnAddressBook_actionPerformed);
    connect(m_imoticon, &QPushButton::clicked, this, &MessageCard::msg_jbtnImoticon_actionPerformed);
    // Numbers may be separated by commas and blanks in the receiver field only.
    new DigitFieldGuard(m_reciever,
                        {Qt::Key_Left, Qt::Key_Right, Qt::Key_Backspace, Qt::Key_End, Qt::Key_Home, Qt::Key_Delete,
                         Qt::Key_Control, Qt::Key_Shift, Qt::Key_CapsLock, Qt::Key_Dead_Grave, Qt::Key_Up,
                         Qt::Key_Down},
                        kDigitsOnly, QStringLiteral(", "));
    // The sender field takes digits only, with no separators and a shorter list of allowed keys.
    new DigitFieldGuard(m_sender,
                        {Qt::Key_Left, Qt::Key_Right, Qt::Key_Backspace, Qt::Key_End, Qt::Key_Home, Qt::Key_Delete},
                        kDigitsOnly);
}

void MessageCard::buildControls()
{
    QLabel *top = imageLabel(QStringLiteral("qv_mess_img01.gif"), QStringLiteral("메시지 전송"), this);
    top->setGeometry(0, 0, 341, 40);

    m_message = new QPlainTextEdit(this);
    m_message->setObjectName(QStringLiteral("msg_jtxta_message"));
    m_message->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_message->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_message->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Shorter than the right-hand column, so the reservation strip runs on one row below it;
    // narrow enough that the counters' row beside it shows five digits and four.
    m_message->setGeometry(8, 62, 132, 186);

    QLabel *example = label(QStringLiteral("(예:0111234567,0161234567...)"), QRect(8, 44, 327, 16), this);
    example->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = example->font();
    small.setPixelSize(10);
    example->setFont(small);

    label(QStringLiteral("받는     사람"), QRect(146, 64, 62, 20), this);
    m_reciever = new QLineEdit(this);
    m_reciever->setObjectName(QStringLiteral("msg_jtxt_reciever"));
    m_reciever->setGeometry(210, 64, 125, 20);
    // Paste and drops that bypass the key filter still cannot bring in other characters.

    label(QStringLiteral("보내는 사람"), QRect(146, 88, 62, 20), this);
    m_sender = new QLineEdit(this);
    m_sender->setObjectName(QStringLiteral("msg_jtxt_sender"));
    m_sender->setGeometry(210, 88, 125, 20);

    m_imoticon = new ImageButton(QStringLiteral("qv_mess_but01.gif"), QStringLiteral("qv_mess_but01a.gif"),
                                 QStringLiteral("이모티콘"), this);
    m_imoticon->setObjectName(QStringLiteral("msg_jbtn_imoticon"));
    m_imoticon->setGeometry(146, 114, 84, 24);
    m_addressBook = new ImageButton(QStringLiteral("qv_mess_but02.gif"), QStringLiteral("qv_mess_but02a.gif"),
                                    QStringLiteral("주소록"), this);
    m_addressBook->setObjectName(QStringLiteral("msg_jbtn_address_book"));
    m_addressBook->setGeometry(251, 114, 84, 24);

    m_prompt = new QRadioButton(QStringLiteral("즉시 전송"), this);
    m_prompt->setObjectName(QStringLiteral("msg_jrbtn_prompt"));
    m_prompt->setGeometry(146, 146, 70, 20);
    m_prompt->setChecked(true);
    m_reserved = new QRadioButton(QStringLiteral("예약 전송"), this);
    m_reserved->setObjectName(QStringLiteral("msg_jrbtn_reserved"));
    m_reserved->setGeometry(146, 170, 80, 20);
    auto *mode = new QButtonGroup(this);
    mode->addButton(m_prompt);
    mode->addButton(m_reserved);

    // Room for five digits of bytes and four of pieces at the card's font; longer
    // numbers are drawn smaller, never cut.
    m_count = new QLineEdit(this);
    m_count->setObjectName(QStringLiteral("msg_jtxt_count"));
    m_count->setEnabled(false);
    m_count->setReadOnly(true);
    keepTextReadableWhenDisabled(m_count);
    TextFit::keepWhole(m_count);
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setGeometry(216, 146, 44, 20);
    QLabel *bytes = label(QStringLiteral(" Byte/ "), QRect(260, 146, 35, 20), this);
    QFont bold = bytes->font();
    bold.setBold(true);
    bytes->setFont(bold);
    m_pieces = label(QString(), QRect(295, 146, 30, 20), this);
    m_pieces->setObjectName(QStringLiteral("msg_JlblCnt"));
    m_pieces->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label(QStringLiteral("건"), QRect(325, 146, 14, 20), this);

    // The year combo offers only this year and the next two, read from the shared Clock.
    const int year = Clock::instance().now().date().year();
    m_year = addCombo("msg_jcbx_year", {QString::number(year), QString::number(year + 1), QString::number(year + 2)},
                      QStringLiteral("년"), 8, 254, 60);
    m_month = addCombo("msg_jcbx_month", twoDigitItems(1, 12), QStringLiteral("월"), 84, 254, 46);
    m_date = addCombo("msg_jcbx_date", twoDigitItems(1, 31), QStringLiteral("일"), 146, 254, 46);
    m_hours = addCombo("msg_jcbx_hours", twoDigitItems(1, 24), QStringLiteral("시"), 208, 254, 46);
    // Minutes run 01 to 59, with 00 added at the end of the list.
    m_minute = addCombo("msg_jcbx_minute", twoDigitItems(1, 59) << twoDigits(0), QStringLiteral("분"), 270, 254, 46);

    // Left and right of the card's title, clear of it; the red text on a light plate,
    // since red does not read on the title's dark green.
    m_progressText = label(QStringLiteral("메시지 전송중...."), QRect(8, 22, 96, 16), this);
    m_progressText->setObjectName(QStringLiteral("msg_jl_progress"));
    m_progressText->setAlignment(Qt::AlignCenter);
    m_progressText->setStyleSheet(
        QStringLiteral("color: rgb(204, 0, 0); background-color: rgb(255, 253, 240); border-radius: 3px;"));
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("msg_jp_bar"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(false);
    m_progressBar->setGeometry(206, 26, 127, 10);
    // Hidden until a send starts; send_msg shows it just before running the batch.
    showProgress(false);

    label(QStringLiteral("사이버머니 잔액"), QRect(8, 282, 86, 20), this);
    m_charge = new QLineEdit(this);
    m_charge->setObjectName(QStringLiteral("msg_jtxt_charge"));
    m_charge->setEnabled(false);
    m_charge->setReadOnly(true);
    keepTextReadableWhenDisabled(m_charge);
    // The balance comes from the server: however many digits it has, all show.
    TextFit::keepWhole(m_charge);
    m_charge->setAlignment(Qt::AlignRight);
    m_charge->setGeometry(94, 282, 74, 20);
    label(QStringLiteral("원"), QRect(170, 282, 14, 20), this);

    m_topUp = new ImageButton(QStringLiteral("qv_chabut01.gif"), QStringLiteral("qv_chabut01a.gif"),
                              QStringLiteral("충전"), this);
    m_topUp->setObjectName(QStringLiteral("msg_JButton1"));
    m_topUp->setGeometry(186, 280, 62, 24);
    m_send = new ImageButton(QStringLiteral("qv_mess_but03.gif"), QStringLiteral("qv_mess_but03a.gif"),
                             QStringLiteral("보내기"), this);
    m_send->setObjectName(QStringLiteral("msg_jbtn_msg_send"));
    m_send->setGeometry(254, 280, 81, 24);

    // Hidden fields holding the picks' groups and names as blank-separated text, so other windows
    // can read them through the accessors.
    m_club = new QLineEdit(this);
    m_club->setObjectName(QStringLiteral("msg_jtxt_club"));
    m_club->hide();
    m_username = new QLineEdit(this);
    m_username->setObjectName(QStringLiteral("msg_jtxt_username"));
    m_username->hide();
    // A long pick must never be cut at the toolkit's default length.
    for (QLineEdit *field : {m_reciever, m_club, m_username}) {
        // QLineEdit limits its text to 32767 characters unless told otherwise.
        field->setMaxLength(std::numeric_limits<int>::max());
    }
}

// Adds a combo with a unit caption one pixel to its right; the year combo at x 8, width 60 gets
// its caption at x 69.
QComboBox *MessageCard::addCombo(const char *name, const QStringList &items, const QString &unit, int x, int y,
                                 int width)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    combo->setGeometry(x, y, width, 20);
    label(unit, QRect(x + width + 1, y, 14, 20), this);
    return combo;
}

void MessageCard::setPicked(const QStringList &numbers, const QStringList &groups, const QStringList &names)
{
    QList<MessageRules::Pick> picked;
    picked.reserve(numbers.size());
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        // QList::value gives a null string where groups or names are shorter than numbers, so such
        // a pick carries no group or name.
        picked.append({numbers.at(i), groups.value(i), names.value(i)});
    }
    showRecipients(numbers, picked);
}

void MessageCard::showRecipients(const QStringList &numbers, const QList<MessageRules::Pick> &picked)
{
    // The picks replace the stored ones; the numbers are shown each followed by a comma
    // (0111,0162,), the groups and names each followed by a blank.
    m_picked = picked;
    QString receivers;
    QString groups;
    QString names;
    for (const QString &number : numbers) {
        receivers += number + QLatin1Char(',');
    }
    for (const MessageRules::Pick &pick : picked) {
        groups += pick.group + QLatin1Char(' ');
        names += pick.name + QLatin1Char(' ');
    }
    m_reciever->setText(receivers);
    m_club->setText(groups);
    m_username->setText(names);
}

void MessageCard::msg_jtxtaMessage_textChanged()
{
    // The counters show the template's byte count and the piece estimate for it; shrinkToShow
    // draws a long estimate smaller rather than cutting it.
    const int bytes = MessageRules::byteCount(m_message->toPlainText());
    m_count->setText(QString::number(bytes));
    m_pieces->setText(QString::number(MessageRules::pieceEstimate(bytes)));
    TextFit::shrinkToShow(m_pieces);
}

void MessageCard::msg_jbtnMsgSend_actionPerformed()
{
    send_msg();
}

void MessageCard::msg_jbtnAddressBook_actionPerformed()
{
    openSideWindow(&SideWindowOpener::openRecipientPicker);
}

void MessageCard::msg_jbtnImoticon_actionPerformed()
{
    openSideWindow(&SideWindowOpener::openEmoticonPicker);
    m_message->setFocus();
}

void MessageCard::openSideWindow(void (SideWindowOpener::*open)(Corvella &))
{
    // Opens nothing unless the card sits in the Corvella main window; otherwise only a trace line
    // is written. The member pointer picks which opener method is called.
    auto *main = qobject_cast<Corvella *>(window());
    if (!main) {
        Trace::line(QStringLiteral("message: 창을 열 수 없습니다"));
        return;
    }
    SideWindowOpener::run([open, main](SideWindowOpener &opener) { (opener.*open)(*main); });
}

void MessageCard::send_msg()
{
    // The checks run in order and each failing one shows its box, moves the focus and returns
    // before anything is sent or charged.
    QWidget *owner = window();
    Batch batch;
    if (m_reciever->text().isEmpty()) {
        MessageBoxes::warning(owner, kBadNumber, true);
        m_reciever->setFocus();
        return;
    }
    // The typed text is split into numbers; the first one Socket_Client refuses is selected in the
    // field by its index.
    batch.numbers = MessageRules::recipients(m_reciever->text());
    const auto refused =
        std::find_if_not(batch.numbers.cbegin(), batch.numbers.cend(), &Socket_Client::isValidReceiver);
    if (refused != batch.numbers.cend()) {
        MessageBoxes::warning(owner, kBadNumber, true);
        selectRecipient(refused - batch.numbers.cbegin());
        return;
    }
    batch.sender = m_sender->text();
    if (!Socket_Client::isValidCallback(batch.sender)) {
        MessageBoxes::warning(owner, kBadNumber);
        m_sender->clear();
        m_sender->setFocus();
        return;
    }
    // charge() splits the subscriber's own number into its first three characters and the rest, so
    // fewer than three stops the send with a trace line and no box.
    if (User::user_telphone.size() < 3) {
        Trace::line(QStringLiteral("전송 중단: 본인 전화번호가 없습니다"));
        return;
    }
    if (!MessageRules::hasContent(m_message->toPlainText())) {
        MessageBoxes::warning(owner, kNoMessage, true);
        return;
    }
    // The cleaned message is the template: names are filled in per recipient by personaliseAll
    // from it.
    batch.message = Socket_Client::cleanMessage(m_message->toPlainText());
    // A name goes only to the number it was picked with, never to the one now at its place.
    batch.picks = MessageRules::pairByNumber(m_picked, batch.numbers);
    QStringList names;
    names.reserve(batch.picks.size());
    for (const MessageRules::Pick &pick : std::as_const(batch.picks)) {
        names << pick.name;
    }
    // personaliseAll reports a template that holds only placeholders, the indices of recipients
    // that would need a name but have none, and otherwise one text per number.
    const MessageRules::Personalised personalised =
        MessageRules::personaliseAll(batch.message, names, batch.numbers.size());
    // Sending again cannot mend either, so the box says what to change.
    if (personalised.placeholdersOnly) {
        MessageBoxes::warning(owner, kPlaceholdersOnly, true);
        m_message->setFocus();
        return;
    }
    if (!personalised.unnamed.isEmpty()) {
        MessageBoxes::warning(owner, unnamedText(batch.numbers, personalised.unnamed), true);
        selectRecipient(personalised.unnamed.first());
        return;
    }
    batch.texts = personalised.texts;
    // A personalised message is charged by the gateway lines each filled-in text goes
    // out in; the counters show the template's estimate only.
    batch.pieces = MessageRules::chargedPieces(batch.message, batch.texts);
    batch.balance = m_charge->text();
    // The charged pieces are summed and passed to after: for pieces 2, 1 and 1 the total is 4. No
    // value means a field did not parse or the charge is too big, a negative one that the balance
    // falls short.
    const std::optional<qint64> after =
        charge(batch).after(std::accumulate(batch.pieces.cbegin(), batch.pieces.cend(), qint64(0)));
    if (!after) {
        Trace::line(QStringLiteral("전송 중단: 잔액 또는 단가가 올바른 숫자가 아니거나 요금이 너무 큽니다"));
        return;
    }
    if (*after < 0) {
        MessageBoxes::warning(owner, kLowBalance);
        m_message->setFocus();
        return;
    }
    batch.immediate = m_prompt->isChecked();
    // A reserved send needs a moment that parses from the five combos and lies after the Clock's
    // now.
    if (!batch.immediate) {
        const std::optional<QDateTime> moment =
            ReservationMoment::fromParts(m_year->currentText(), m_month->currentText(), m_date->currentText(),
                                         m_hours->currentText(), m_minute->currentText());
        if (!moment || !ReservationMoment::isAhead(*moment, Clock::instance().now())) {
            MessageBoxes::warning(owner, kBadMoment);
            m_date->setFocus();
            return;
        }
        // The gateway gets its own digit form of the moment, the log a month/day/year form with
        // 24-hour time.
        batch.gatewayMoment = ReservationMoment::gatewayDigits(*moment);
        batch.logMoment = moment->toString(QStringLiteral("MM/dd/yyyy HH:mm"));
    }
    // The bar appears before the run; its progress callback hides it again when the share reaches
    // 100.
    showProgress(true);
    const SendRun::Outcome outcome = run(batch);
    // The balance was reported as the conversation ended, before any box.
    if (outcome.balance) {
        const QString balance = QString::number(*outcome.balance);
        m_charge->setText(balance);
        emit balanceChanged(balance);
    }
    const QList<qsizetype> &accepted = outcome.accepted;
    // Every recipient counts as reached only when the list is non-empty and the accepted count
    // equals the number count.
    const bool everyone = !batch.numbers.isEmpty() && accepted.size() == batch.numbers.size();
    if (everyone) {
        showProgress(false);
        MessageBoxes::warning(owner, batch.immediate ? QStringLiteral("즉시 발송 메시지가 전송되었습니다.")
                                                     : QStringLiteral("예약 발송 메시지가 전송되었습니다."));
        if (!batch.immediate) {
            m_message->setFocus();
        }
        // Only a fully accepted send clears the form and the stored picks.
        clearAfterSend(!batch.immediate);
    } else {
        // When none was accepted the fields stay as typed, so the same send can be tried again.
        failed(batch);
        if (!accepted.isEmpty()) {
            keepUnaccepted(batch, accepted);
        }
        if (outcome.databaseInUse) {
            MessageBoxes::databaseInUse(owner);
        }
    }
    // Whatever the outcome, the unlogged count is reported and the history lists are asked to
    // re-read.
    noticeUnlogged(owner, outcome.unlogged.size());
    emit historyReloadRequested();
}

void MessageCard::selectRecipient(qsizetype index)
{
    m_reciever->setFocus();
    // Selected, so the subscriber sees which number is at fault. The field scrolls to
    // its cursor as it paints: to the number's end first, then back to its start, so
    // the view holds the whole number, its start at least.
    const MessageRules::Span at = MessageRules::recipientSpans(m_reciever->text()).at(index);
    // Example: in "0111,0162" index 1 spans from 5 with length 4, so the cursor goes to 9, the
    // field repaints, and the selection runs back from 9 to 5, leaving the cursor at the number's
    // start.
    const int end = int(at.start + at.length);
    m_reciever->setCursorPosition(end);
    m_reciever->repaint();
    m_reciever->setSelection(end, -int(at.length));
}

SendBatch::Charge MessageCard::charge(const Batch &batch)
{
    // The balance as shown, the subscriber's price, and the own number split after its third
    // character.
    return {batch.balance, User::user_price, User::user_telphone.left(3), User::user_telphone.mid(3)};
}

SendRun::Outcome MessageCard::run(const Batch &batch)
{
    SendBatch send;
    send.callback = batch.sender;
    send.immediate = batch.immediate;
    // The gateway's send type is "0" for immediate and "1" for reserved.
    send.sendType = batch.immediate ? QStringLiteral("0") : QStringLiteral("1");
    send.charge = charge(batch);
    // All recipients go out in one conversation carrying both forms of the reservation moment.
    SendBatch::Conversation conversation{{}, batch.gatewayMoment, batch.logMoment};
    conversation.recipients.reserve(batch.numbers.size());
    // The log keeps each recipient's own text; without a name that is the message as typed.
    for (qsizetype i = 0; i < batch.numbers.size(); ++i) {
        const MessageRules::Pick &pick = batch.picks.at(i);
        // Each recipient's own text fills both text slots; a null group or name is logged as
        // kNone.
        conversation.recipients.append({batch.numbers.at(i), batch.texts.at(i), batch.texts.at(i),
                                        pick.group.isNull() ? kNone : pick.group,
                                        pick.name.isNull() ? kNone : pick.name, batch.pieces.at(i)});
    }
    send.conversations = {conversation};

    SendRun sending(m_sc, m_db);
    // The bar repaints at once only when its percentage moves; the gateway's waits
    // keep it painted in between.
    sending.setProgress([this](qsizetype done, qsizetype total) {
        // showShare answers the percentage, so the bar hides as soon as the last recipient is
        // done.
        if (showShare(done, total) >= 100) {
            showProgress(false);
        }
    });
    return sending.run(send);
}

void MessageCard::failed(const Batch &batch)
{
    // The bar is rewound before it is hidden, so the next send starts from zero.
    m_progressBar->setValue(0);
    showProgress(false);
    MessageBoxes::warning(window(), batch.immediate
                                        ? QStringLiteral("즉시 발송 메시지가 전송실패 되었습니다.다시 시도하세요")
                                        : QStringLiteral("예약 발송 메시지가 전송실패 되었습니다.다시 시도하세요"));
}

void MessageCard::keepUnaccepted(const Batch &batch, const QList<qsizetype> &accepted)
{
    // Accepted indices become a set; with four numbers and accepted 0 and 2, numbers 1 and 3 stay
    // addressed.
    const QSet<qsizetype> done(accepted.cbegin(), accepted.cend());
    QStringList numbers;
    QList<MessageRules::Pick> picked;
    for (qsizetype i = 0; i < batch.numbers.size(); ++i) {
        if (done.contains(i)) {
            continue;
        }
        numbers << batch.numbers.at(i);
        // Numbers that were not picked stay unpaired, as they were.
        if (!batch.picks.at(i).name.isNull()) {
            picked << batch.picks.at(i);
        }
    }
    showRecipients(numbers, picked);
}

void MessageCard::clearAfterSend(bool reserved)
{
    if (reserved) {
        // After a reserved send the mode returns to immediate.
        m_prompt->setChecked(true);
    }
    m_message->clear();
    m_count->clear();
    m_pieces->clear();
    m_reciever->clear();
    m_club->clear();
    m_username->clear();
    m_picked.clear();
    m_message->setFocus();
    // A reserved send leaves the hidden bar full; only an immediate one rewinds it.
    if (!reserved) {
        m_progressBar->setValue(0);
    }
}

int MessageCard::showShare(qsizetype done, qsizetype total)
{
    // The share is truncated: 1 of 3 gives 33, 3 of 3 gives 100.
    const int percent = int(float(done) / float(total) * 100.0f);
    m_progressBar->setValue(percent);
    return percent;
}

void MessageCard::showProgress(bool shown)
{
    m_progressText->setVisible(shown);
    m_progressBar->setVisible(shown);
}
