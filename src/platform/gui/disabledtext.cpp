#include "disabledtext.h"

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <QtMath>

#include <initializer_list>

namespace {

// A little above 4.5:1, so that a style's gradient under the text cannot take it below.
constexpr qreal kLeastContrast = 5.0;

qreal luminance(const QColor &colour)
{
    const auto linear = [](qreal c) { return c <= 0.03928 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

qreal leastContrast(const QColor &ink, std::initializer_list<QColor> grounds)
{
    qreal least = 21.0;
    for (const QColor &ground : grounds) {
        least = qMin(least, contrastRatio(ink, ground));
    }
    return least;
}

QColor mixed(const QColor &ink, const QColor &ground, qreal share)
{
    return QColor::fromRgbF(ink.redF() + (ground.redF() - ink.redF()) * share,
                            ink.greenF() + (ground.greenF() - ink.greenF()) * share,
                            ink.blueF() + (ground.blueF() - ink.blueF()) * share);
}

// The enabled ink moved toward the ground as far as it still reads on every ground;
// the enabled ink itself where even that does not.
QColor dimmed(const QColor &ink, std::initializer_list<QColor> grounds)
{
    const QColor towards = *grounds.begin();
    for (int step = 12; step > 0; --step) {
        const QColor candidate = mixed(ink, towards, step * 0.05);
        if (leastContrast(candidate, grounds) >= kLeastContrast) {
            return candidate;
        }
    }
    return ink;
}

} // namespace

qreal contrastRatio(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

void keepTextReadableWhenDisabled(QWidget *field)
{
    QPalette colours = field->palette();
    const QColor base = colours.color(QPalette::Disabled, QPalette::Base);
    const QColor button = colours.color(QPalette::Disabled, QPalette::Button);
    const QColor window = colours.color(QPalette::Disabled, QPalette::Window);
    // Styles draw a field's text in any of these roles, on its base or its button face.
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
        colours.setColor(QPalette::Disabled, role,
                         dimmed(colours.color(QPalette::Active, role), {base, button, window}));
    }
    field->setPalette(colours);
}
