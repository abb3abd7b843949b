#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QLineEdit;

// Keeps a field to digits (and the given extra characters): a key press passes when
// its character is allowed or its key is one of the allowed keys; any other key, or
// other text from an input method, a paste or a drop, is refused before it takes
// effect, with the notice shown and the focus given back to the field.
class DigitFieldGuard : public QObject
{
    Q_OBJECT

public:
    DigitFieldGuard(QLineEdit *field, const QSet<int> &allowedKeys, const QString &notice,
                    const QString &extraCharacters = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool allowed(const QString &text) const;
    void refuse();
    void keepAllowed(const QString &text);

    QLineEdit *m_field;
    QSet<int> m_allowedKeys;
    QString m_notice;
    QString m_extraCharacters;
    QString m_accepted;
};
