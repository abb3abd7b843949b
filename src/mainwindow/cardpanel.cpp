/*
 * Paints a card's background picture stretched over the whole card, over a fixed window colour
 * that fills the card when no picture was loaded.
 */
#include "cardpanel.h"

#include "images.h"

#include <QPainter>

CardPanel::CardPanel(const QString &background, QWidget *parent)
    : QWidget(parent), m_background(background.isEmpty() ? QPixmap() : Images::pixmap(background))
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(231, 249, 174));
    setPalette(colours);
}

void CardPanel::paintEvent(QPaintEvent *)
{
    if (m_background.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(rect(), m_background);
}
