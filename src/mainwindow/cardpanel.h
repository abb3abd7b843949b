#pragma once

#include <QPixmap>
#include <QWidget>

// A card of the main window's card panel: its background picture scaled to the
// card, over the card colour that shows when the picture is missing.
class CardPanel : public QWidget
{
    Q_OBJECT

public:
    explicit CardPanel(const QString &background, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_background;
};
