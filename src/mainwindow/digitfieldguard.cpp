/*
 * Keeps one line edit to digits plus the given extra characters by filtering its key presses and
 * input-method events. Text that arrives without a key press is caught through textEdited and
 * replaced by the last allowed text. m_accepted starts as the field's text and follows every
 * allowed change. Each refusal shows the notice and gives the focus back. The guard is a child of
 * the field, so it lives as long as the field does.
 */
#include "digitfieldguard.h"

#include "seams.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

DigitFieldGuard::DigitFieldGuard(QLineEdit *field, const QSet<int> &allowedKeys, const QString &notice,
                                 const QString &extraCharacters)
    : QObject(field), m_field(field), m_allowedKeys(allowedKeys), m_notice(notice),
      m_extraCharacters(extraCharacters), m_accepted(field->text())
{
    m_field->installEventFilter(this);
    // Drops are turned off outright rather than checked.
    m_field->setAcceptDrops(false);
    // Paste from a menu or the selection reaches the field without a key press.
    connect(m_field, &QLineEdit::textEdited, this, &DigitFieldGuard::keepAllowed);
    // textChanged also fires on setText from code, so allowed text set by the program becomes the
    // restore point too.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (allowed(text)) {
            m_accepted = text;
        }
    });
}

bool DigitFieldGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field) {
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys whose text is not one allowed character, such as Backspace or Ctrl+1, pass only
        // when they are in the allowed keys.
        const bool character = text.size() == 1 && allowed(text) && !(key->modifiers() & Qt::ControlModifier);
        if (character || m_allowedKeys.contains(key->key())) {
            return false;
        }
        refuse();
        return true;
    }
    if (event->type() == QEvent::InputMethod) {
        const auto *input = static_cast<QInputMethodEvent *>(event);
        // Any composition under way is refused, even one that would end as a digit.
        if (!input->preeditString().isEmpty() || !allowed(input->commitString())) {
            refuse();
            return true;
        }
    }
    return false;
}

bool DigitFieldGuard::allowed(const QString &text) const
{
    // Empty text counts as allowed, so clearing the field passes.
    return std::all_of(text.begin(), text.end(),
                       [this](QChar c) { return (c >= u'0' && c <= u'9') || m_extraCharacters.contains(c); });
}

void DigitFieldGuard::keepAllowed(const QString &text)
{
    if (allowed(text)) {
        return;
    }
    m_field->setText(m_accepted);
    refuse();
}

void DigitFieldGuard::refuse()
{
    MessageBoxes::notice(m_field, m_notice);
    m_field->setFocus();
}
