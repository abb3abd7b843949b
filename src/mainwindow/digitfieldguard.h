#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QLineEdit;

// Keeps a field to digits: a key press passes when its character is a digit or its
// key is one of the allowed keys; any other key, a non-digit from an input method,
// a paste or a drop is refused before it takes effect, with the notice shown and
// the focus given back to the field.
class DigitFieldGuard : public QObject
{
    Q_OBJECT

public:
    DigitFieldGuard(QLineEdit *field, const QSet<int> &allowedKeys, const QString &notice);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refuse();
    void keepDigits(const QString &text);

    QLineEdit *m_field;
    QSet<int> m_allowedKeys;
    QString m_notice;
    QString m_accepted;
};
