#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

// A button that shows its image, and its pressed image while held down. When the
// image is missing it is an ordinary button with its text, never a blank one.
class ImageButton : public QPushButton
{
    Q_OBJECT

public:
    ImageButton(const QString &image, const QString &pressedImage, const QString &text, QWidget *parent = nullptr);

    bool hasImage() const { return !m_normal.isNull(); }
    const QPixmap &image() const { return m_normal; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_normal;
    QPixmap m_pressed;
};

// A named image button placed at the given geometry, as the windows lay them out.
ImageButton *placedImageButton(QWidget *parent, const QString &name, const QString &image, const QString &pressed,
                               const QString &text, const QRect &geometry);

// A label that shows an image, or the given text when the image is missing.
QLabel *imageLabel(const QString &image, const QString &fallbackText, QWidget *parent);
