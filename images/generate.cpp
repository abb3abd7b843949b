// Draws the program's artwork from catalogue.tsv: one clean image per line,
// carrying the button's Korean label. Qt writes no GIF, so the images are PNG
// data kept under the file names the windows use; the loader reads by content.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

const QColor kGreen(0x3f, 0x8f, 0x3a);
const QColor kLeaf(0xbc, 0xec, 0x8e);

void drawButton(QPainter &p, const QRectF &r, bool pressed)
{
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, pressed ? kGreen.darker(130) : kGreen.lighter(125));
    fill.setColorAt(1, pressed ? kGreen.darker(110) : kGreen);
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(path, fill);
    p.setPen(kGreen.darker(160));
    p.drawPath(path);
    p.setPen(Qt::white);
}

QImage draw(int width, int height, const QString &style, const QString &label)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(0, 0, width, height);
    QFont font(QStringLiteral("NanumGothic"));
    font.setPixelSize(qMax(9, qMin(height / 2, 13)));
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
        font.setPixelSize(height * 2 / 3);
        font.setBold(true);
    } else {
        p.setPen(kGreen.darker(170));
        font.setBold(true);
    }
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter, label);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "usage: corvella-imagegen CATALOGUE OUTPUT_DIR\n";
        return 2;
    }
    QFile catalogue(QString::fromLocal8Bit(argv[1]));
    if (!catalogue.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream(stderr) << "cannot read " << catalogue.fileName() << '\n';
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QTextStream in(&catalogue);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 5) {
            QTextStream(stderr) << "bad catalogue line: " << line << '\n';
            return 1;
        }
        const QString path = out.filePath(f[0]);
        QDir().mkpath(QFileInfo(path).path());
        if (!draw(f[1].toInt(), f[2].toInt(), f[3], f[4]).save(path, "PNG")) {
            QTextStream(stderr) << "cannot write " << path << '\n';
            return 1;
        }
    }
    return 0;
}
