// The program's artwork: clean images that carry the button's Korean label.

#include "artwork.h"

#include <QFile>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

// Every label reads at 4.5:1 or more, as the windows' own texts: white on this green
// and on its button gradient, the leaf green on the banners' darker shade of it, and
// its darkest shade on the windows' light grounds.
const QColor kGreen(0x34, 0x7a, 0x30);
const QColor kLeaf(0xbc, 0xec, 0x8e);
// Smallest label size a person reads comfortably.
constexpr int kReadablePixels = 11;

// Paints the rounded face shared by the text and bar buttons. It uses a vertical gradient of the
// green, darker at both ends when pressed and lighter at the top otherwise, with a darker outline.
// r is inset half a unit so the outline's stroke stays within it, and the pen is left white for
// what is drawn on top.
void drawButton(QPainter &p, const QRectF &r, bool pressed)
{
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, pressed ? kGreen.darker(130) : kGreen.lighter(105));
    fill.setColorAt(1, pressed ? kGreen.darker(110) : kGreen.darker(105));
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(path, fill);
    p.setPen(kGreen.darker(160));
    p.drawPath(path);
    p.setPen(Qt::white);
}

// The bottom bar's card buttons are 22 px wide: too narrow for a word, so each
// carries a small picture and its tooltip carries the word.
void drawPictogram(QPainter &p, const QRectF &r, const QString &shape)
{
    // Every pictogram fits a 15 by 15 box centred in r and is stroked in white, 1.6 wide with
    // round ends. A shape name not listed here draws nothing and leaves the bare button.
    const QRectF box(r.center().x() - 7.5, r.center().y() - 7.5, 15, 15);
    QPen pen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (shape == QLatin1String("info")) {
        p.drawEllipse(box);
        p.drawLine(QPointF(box.center().x(), box.top() + 6.5), QPointF(box.center().x(), box.bottom() - 3.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(box.center().x(), box.top() + 4), 0.6, 0.6);
    } else if (shape == QLatin1String("message")) {
        const QRectF envelope = box.adjusted(0, 2.5, 0, -2.5);
        p.drawRect(envelope);
        p.drawPolyline(QPolygonF{envelope.topLeft(), QPointF(envelope.center().x(), envelope.center().y() + 1),
                                 envelope.topRight()});
    } else if (shape == QLatin1String("address")) {
        p.drawEllipse(QPointF(box.center().x(), box.top() + 4.5), 3.5, 3.5);
        QPainterPath body;
        body.moveTo(box.left() + 1, box.bottom());
        body.cubicTo(box.left() + 1, box.center().y() + 1, box.right() - 1, box.center().y() + 1, box.right() - 1,
                     box.bottom());
        p.drawPath(body);
    } else if (shape == QLatin1String("history")) {
        for (int i = 0; i < 3; ++i) {
            const qreal y = box.top() + 3 + i * 4.5;
            p.drawPoint(QPointF(box.left() + 1.5, y));
            p.drawLine(QPointF(box.left() + 5, y), QPointF(box.right() - 0.5, y));
        }
    } else if (shape == QLatin1String("settings")) {
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(box.center());
            p.rotate(i * 45);
            p.drawLine(QPointF(0, 4.5), QPointF(0, 7));
            p.restore();
        }
        p.drawEllipse(box.center(), 4.5, 4.5);
        p.drawEllipse(box.center(), 1.5, 1.5);
    } else if (shape == QLatin1String("quit")) {
        p.drawArc(box.adjusted(1, 1.5, -1, -0.5), 120 * 16, -240 * 16);
        p.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.center().y()));
    }
}

} // namespace

// Paints one catalogue entry into a transparent image of its size times scale. All drawing goes
// through the painter's scale, so every coordinate below is in the entry's own units, and a scale
// of 2 gives the double-size image with the same layout. Bar styles return after the button and
// pictogram. Every other style paints its ground and then the label, centred in r.
QImage drawArtwork(const Artwork &artwork, qreal scale, QString *error)
{
    const int width = artwork.width;
    const int height = artwork.height;
    const QString &style = artwork.style;
    const QString &label = artwork.label;
    QImage image(qRound(width * scale), qRound(height * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(0, 0, width, height);
    QFont font(QStringLiteral("NanumGothic"));
    // Half the height, at most 13 px and at least 11: a 20 px tall entry gets 11 px, and a 30 px
    // tall one gets 13 px.
    font.setPixelSize(qMax(kReadablePixels, qMin(height / 2, 13)));
    // Strokes on whole pixels: a thin stroke or a dot spread over two pixels shows
    // fainter than its colour.
    font.setHintingPreference(QFont::PreferFullHinting);
    // Width kept free beside the label; the icon style and the fallback style set it to zero.
    qreal margin = 4;
    if (style == QLatin1String("bar") || style == QLatin1String("barpressed")) {
        drawButton(p, r, style == QLatin1String("barpressed"));
        drawPictogram(p, r, label);
        return image;
    }
    if (style == QLatin1String("button") || style == QLatin1String("pressed")) {
        drawButton(p, r, style == QLatin1String("pressed"));
        font.setBold(true);
    } else if (style == QLatin1String("logo")) {
        QLinearGradient fill(r.topLeft(), r.bottomRight());
        fill.setColorAt(0, kGreen);
        fill.setColorAt(1, kGreen.darker(140));
        p.fillRect(r, fill);
        p.setPen(Qt::white);
        font.setPixelSize(height / 3);
        font.setBold(true);
    } else if (style == QLatin1String("footer") || style == QLatin1String("banner")) {
        p.fillRect(r, kGreen.darker(120));
        p.setPen(kLeaf);
        font.setPixelSize(qMin(12, height / 2));
    } else if (style == QLatin1String("icon")) {
        QPainterPath path;
        path.addEllipse(r.adjusted(1, 1, -1, -1));
        p.fillPath(path, kGreen);
        p.setPen(Qt::white);
        font.setPixelSize(qMax(kReadablePixels, height * 2 / 3));
        font.setBold(true);
        margin = 0;
    } else {
        p.setPen(kGreen.darker(170));
        font.setBold(true);
        margin = 0;
    }
    // Shrink a long label down to the readable size, never below it.
    while (QFontMetricsF(font).horizontalAdvance(label) > width - margin && font.pixelSize() > kReadablePixels) {
        // A logo or banner whose size already starts below 11 px is left at that size. For
        // example, a button 60 units wide leaves 56 units for its label, so a label measuring 58
        // units at 13 px is measured again at 12 px.
        font.setPixelSize(font.pixelSize() - 1);
    }
    // Even when the label is still too wide at the readable size, the image is drawn and returned
    // with the label overflowing, and only error tells the caller. Nothing here clears error when
    // the label fits.
    if (QFontMetricsF(font).horizontalAdvance(label) > width - margin) {
        *error = QStringLiteral("the label \"%1\" does not fit %2 px").arg(label).arg(width);
    }
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter, label);
    return image;
}

QString doubleName(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path + QStringLiteral("@2x") : path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

// Reads one artwork per line as five tab-separated fields, with the second and third read as
// integers, so a non-number there becomes 0. Blank lines are skipped, and so are lines whose very
// first character is '#'. A malformed line or an unreadable file returns an empty list with error
// set, discarding any entries already read. An empty catalogue returns an empty list and leaves
// error untouched.
QList<Artwork> readCatalogue(const QString &path, QString *error)
{
    QFile catalogue(path);
    if (!catalogue.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    QList<Artwork> entries;
    QTextStream in(&catalogue);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 5) {
            *error = QStringLiteral("bad catalogue line: %1").arg(line);
            return {};
        }
        entries << Artwork{f[0], f[1].toInt(), f[2].toInt(), f[3], f[4]};
    }
    return entries;
}
