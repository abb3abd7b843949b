#include "fonts.h"

#include <QWidget>

QFont plainFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("NanumGothic"));
    // Where the family is missing, any sans-serif family with Hangul stands in.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void useInterfaceFont(QWidget *window)
{
    window->setFont(plainFont());
}
