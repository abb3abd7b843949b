#pragma once

#include <QDialog>

#include <optional>

class QLabel;

// The common frame of the account dialogs: fixed content size, the pale green
// background, and a place on the screen taken at the first showing:
// x = (screen width - width + dx) / 2, y = (screen height - height - dy) / 2,
// unless a fixed place is set, which every showing takes.
class AccountDialog : public QDialog
{
    Q_OBJECT

public:
    AccountDialog(const QString &title, const QSize &content, int dx, int dy);

    void setVisible(bool visible) override;

protected:
    void setFixedPlace(const QPoint &place) { m_fixedPlace = place; }
    // A plain label in the given colour and size (pixels, as the window's design gives them).
    QLabel *label(const QString &text, const QRect &bounds, const QColor &colour, int pixelSize = 12);

private:
    int m_dx;
    int m_dy;
    bool m_placed = false;
    std::optional<QPoint> m_fixedPlace;
};
