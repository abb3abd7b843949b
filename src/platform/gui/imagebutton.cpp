/*
 * Buttons and labels here load their images through Images::pixmap and fall back to plain text
 * when the image is null. ImageButton paints its pixmap stretched to its rect, or leaves painting
 * to QPushButton when it has none.
 */
#include "imagebutton.h"

#include "images.h"

#include <QPainter>

ImageButton::ImageButton(const QString &image, const QString &pressedImage, const QString &text, QWidget *parent)
    : QPushButton(text, parent), m_normal(Images::pixmap(image)), m_pressed(Images::pixmap(pressedImage))
{
    // Only a button with an image turns flat with a pointing hand; without one it keeps the
    // ordinary button look.
    if (hasImage()) {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
    }
}

void ImageButton::paintEvent(QPaintEvent *event)
{
    if (!hasImage()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // A null pressed image falls back to the normal one while held.
    const QPixmap &shown = (isDown() && !m_pressed.isNull()) ? m_pressed : m_normal;
    painter.drawPixmap(rect(), shown);
    if (!isEnabled()) {
        // A white wash at alpha 120 of 255 marks a disabled image button.
        painter.fillRect(rect(), QColor(255, 255, 255, 120));
    }
}

ImageButton *placedImageButton(QWidget *parent, const QString &name, const QString &image, const QString &pressed,
                               const QString &text, const QRect &geometry)
{
    auto *button = new ImageButton(image, pressed, text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

QLabel *imageLabel(const QString &image, const QString &fallbackText, QWidget *parent)
{
    auto *label = new QLabel(parent);
    const QPixmap pixmap = Images::pixmap(image);
    if (pixmap.isNull()) {
        label->setText(fallbackText);
        label->setAlignment(Qt::AlignCenter);
    } else {
        label->setPixmap(pixmap);
        // The image stretches to whatever size the label is given.
        label->setScaledContents(true);
    }
    return label;
}
