#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QKeyEvent;
class QLineEdit;

// Keeps a field to digits (and the given extra characters): a key press passes when
// its character is allowed or its key is one of the allowed keys; any other key, or
// other text from an input method, a paste or a drop, is refused before it takes
// effect, with the notice shown and the focus given back to the field. Tab and
// Backtab are left to focus movement and never examined.
class DigitFieldGuard : public QObject
{
    Q_OBJECT

public:
    DigitFieldGuard(QLineEdit *field, const QSet<int> &allowedKeys, const QString &notice,
                    const QString &extraCharacters = {});

    // Once the field holds `length` characters, every key passes unexamined; with a
    // notice, the notice is shown and the field emptied first, so the key lands in
    // the emptied field.
    void setFullFieldRule(int length, const QString &notice = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool allowed(const QString &text) const;
    bool keyPress(const QKeyEvent &key);
    void refuse();
    void keepAllowed(const QString &text);

    QLineEdit *m_field;
    QSet<int> m_allowedKeys;
    QString m_notice;
    QString m_extraCharacters;
    QString m_accepted;
    int m_fullLength = 0;
    QString m_fullNotice;
    // A key press was let through and its edit is on its way: that edit stands even
    // when the field already held other characters from a full-field key.
    bool m_keyPassed = false;
};
