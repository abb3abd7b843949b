/*
 * Gives the account dialogs their shared size, background and screen placement, plus a helper for
 * coloured labels.
 */
#include "accountdialog.h"

#include "fonts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

AccountDialog::AccountDialog(const QString &title, const QSize &content, int dx, int dy) : m_dx(dx), m_dy(dy)
{
    setWindowTitle(title);
    useInterfaceFont(this);
    setFixedSize(content);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(231, 248, 175));
    setPalette(background);
}

void AccountDialog::setVisible(bool visible)
{
    // A fixed place wins at every show. Otherwise the centred place is computed only at the first
    // show, even when no screen is found, and later shows leave the position alone. For example, a
    // 1920 x 1080 screen, a 301 x 144 dialog, dx 220 and dy 120 give x = (1920 - 301 + 220) / 2 =
    // 919 and y = (1080 - 144 - 120) / 2 = 408.
    if (visible && m_fixedPlace) {
        move(*m_fixedPlace);
    } else if (visible && !m_placed) {
        m_placed = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QSize area = screen->geometry().size();
            move((area.width() - width() + m_dx) / 2, (area.height() - height() - m_dy) / 2);
        }
    }
    QDialog::setVisible(visible);
}

QLabel *AccountDialog::label(const QString &text, const QRect &bounds, const QColor &colour, int pixelSize)
{
    auto *label = new QLabel(text, this);
    label->setFont(plainFont(pixelSize));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setGeometry(bounds);
    return label;
}
