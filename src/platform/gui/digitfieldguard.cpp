/*
 * Checks key presses and input-method events on the field before they land, and undoes pastes that
 * bypass keys by restoring the last accepted text. m_keyPassed links the two paths: a passed key
 * sets it so its edit stands, and any event other than a query clears it.
 */
#include "digitfieldguard.h"

#include "seams.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

// The guard is parented to the field, so it dies with it; the field's starting text is accepted
// unchecked.
DigitFieldGuard::DigitFieldGuard(QLineEdit *field, const QSet<int> &allowedKeys, const QString &notice,
                                 const QString &extraCharacters)
    : QObject(field), m_field(field), m_allowedKeys(allowedKeys), m_notice(notice), m_extraCharacters(extraCharacters),
      m_accepted(field->text())
{
    m_field->installEventFilter(this);
    m_field->setAcceptDrops(false);
    // Paste from a menu or the selection reaches the field without a key press.
    connect(m_field, &QLineEdit::textEdited, this, &DigitFieldGuard::keepAllowed);
    // Stores each allowed or key-made text as the one keepAllowed puts back.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_keyPassed || allowed(text)) {
            m_accepted = text;
        }
    });
}

void DigitFieldGuard::setFullFieldRule(int length, const QString &notice)
{
    m_fullLength = length;
    m_fullNotice = notice;
}

bool DigitFieldGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field) {
        return false;
    }
    // Queries arrive while a passed key is being applied; anything else ends that key.
    if (event->type() != QEvent::InputMethodQuery) {
        m_keyPassed = false;
    }
    if (event->type() == QEvent::KeyPress) {
        return keyPress(*static_cast<QKeyEvent *>(event));
    }
    if (event->type() == QEvent::InputMethod) {
        const auto *input = static_cast<QInputMethodEvent *>(event);
        // Any preedit is refused, so composed input never shows in the field; a commit passes only
        // if every character is allowed.
        if (!input->preeditString().isEmpty() || !allowed(input->commitString())) {
            refuse();
            return true;
        }
    }
    return false;
}

// True when the key is refused (consumed).
bool DigitFieldGuard::keyPress(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) {
        return false;
    }
    // With length 11, a key on an 11-character field passes unexamined; with a notice, the field
    // is cleared first, so that key starts it afresh.
    if (m_fullLength > 0 && m_field->text().size() >= m_fullLength) {
        if (!m_fullNotice.isEmpty()) {
            MessageBoxes::notice(m_field, m_fullNotice);
            m_field->clear();
            m_field->setFocus();
        }
        m_keyPassed = true;
        return false;
    }
    const QString text = key.text();
    // Ctrl combinations are judged only by the allowed-key set.
    const bool character = text.size() == 1 && allowed(text) && !(key.modifiers() & Qt::ControlModifier);
    if (character || m_allowedKeys.contains(key.key())) {
        m_keyPassed = true;
        return false;
    }
    refuse();
    return true;
}

bool DigitFieldGuard::allowed(const QString &text) const
{
    // Empty text is allowed, so deletions always stand.
    return std::all_of(text.begin(), text.end(),
                       [this](QChar c) { return (c >= u'0' && c <= u'9') || m_extraCharacters.contains(c); });
}

void DigitFieldGuard::keepAllowed(const QString &text)
{
    if (m_keyPassed || allowed(text)) {
        return;
    }
    // setText emits textChanged but not textEdited, so this restore does not re-enter keepAllowed.
    m_field->setText(m_accepted);
    refuse();
}

void DigitFieldGuard::refuse()
{
    MessageBoxes::notice(m_field, m_notice);
    m_field->setFocus();
}
