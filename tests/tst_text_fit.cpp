#include "artwork.h"
#include "disabledtext.h"
#include "imagebutton.h"
#include "showcase.h"
#include "textfit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(Artwork)

namespace {

// Where a window's lists may depart from "every text whole in view": per list (by
// name), the column titles ("*": every column) that run past the right edge, reached
// with the horizontal scroll bar; those that lie wholly past it, never cut there;
// and those that cut free text with an ellipsis and show it whole as a tooltip.
struct Allowance
{
    QHash<QString, QStringList> sideways;
    QHash<QString, QStringList> pastEdge;
    QHash<QString, QStringList> elided;
};

// Controls keep this far from a picture's drawing, so they neither cover nor touch it.
constexpr int kClearance = 2;

// Text reads when it stands out from its ground at least this much (the contrast
// ratio of relative luminances that large text and controls need to be legible).
constexpr qreal kLeastContrast = 3.0;

// A value in a field the subscriber cannot change, and a label drawn into a picture,
// are body text: they need more.
constexpr qreal kLeastValueContrast = 4.5;

// The grounds the windows lay under pictures that have none of their own (captions and
// titles): the sign-in window's, the main window's and its cards', the side windows',
// the recipient picker's, the bottom bar's and the history card's tabs'.
const QList<QColor> kWindowGrounds = {QColor(188, 236, 142), QColor(224, 249, 174), QColor(231, 249, 174),
                                      QColor(231, 248, 175), QColor(231, 245, 175), QColor(223, 228, 27),
                                      QColor(192, 192, 192)};

// The pixel as it shows over the window's ground.
QColor over(QRgb pixel, const QColor &ground)
{
    const qreal alpha = qAlpha(pixel) / 255.0;
    return QColor::fromRgbF(qRed(pixel) / 255.0 * alpha + ground.redF() * (1 - alpha),
                            qGreen(pixel) / 255.0 * alpha + ground.greenF() * (1 - alpha),
                            qBlue(pixel) / 255.0 * alpha + ground.blueF() * (1 - alpha));
}

// How well the label of a drawn picture reads: the ink is the colour of the label's
// pixel that stands out most from what the picture shows beneath it (the same picture
// drawn without its label), and it must stand out from that ground wherever the label
// lies. Where the picture has no ground of its own, each window's shows through.
qreal labelContrast(const QImage &drawn, const QImage &bare)
{
    QList<QPoint> label;
    bool seeThrough = false;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) != bare.pixel(x, y)) {
                label << QPoint(x, y);
                seeThrough = seeThrough || qAlpha(drawn.pixel(x, y)) < 255 || qAlpha(bare.pixel(x, y)) < 255;
            }
        }
    }
    if (label.isEmpty()) {
        return 0;
    }
    qreal least = 21;
    // An opaque picture shows the same over any ground.
    for (const QColor &window : seeThrough ? kWindowGrounds : QList<QColor>{kWindowGrounds.first()}) {
        QColor ink;
        qreal strongest = 0;
        for (const QPoint &at : std::as_const(label)) {
            const QColor pixel = over(drawn.pixel(at), window);
            const qreal ratio = contrastRatio(pixel, over(bare.pixel(at), window));
            if (ratio > strongest) {
                strongest = ratio;
                ink = pixel;
            }
        }
        for (const QPoint &at : std::as_const(label)) {
            least = qMin(least, contrastRatio(ink, over(bare.pixel(at), window)));
        }
    }
    return least;
}

// The colour most of the image shows: the ground of a label's text.
QRgb commonest(const QImage &image)
{
    QHash<QRgb, int> counts;
    QRgb best = 0;
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int count = ++counts[image.pixel(x, y)];
            if (count > most) {
                most = count;
                best = image.pixel(x, y);
            }
        }
    }
    return best;
}

// Whether the area holds a drawing: letters and lines stand out sharply from the pixel
// beside or below them, where a plain or gradient ground changes little.
bool hasInk(const QImage &image, const QRect &area)
{
    const auto apart = [](QRgb a, QRgb b) {
        return qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                    qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
    };
    const QRect inside = area.intersected(image.rect().adjusted(0, 0, -1, -1));
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (apart(pixel, image.pixel(x + 1, y)) > 48 || apart(pixel, image.pixel(x, y + 1)) > 48) {
                return true;
            }
        }
    }
    return false;
}

// Resting the pointer on the item shows its whole text.
bool tipsWholeText(QAbstractItemView *view, const QModelIndex &index, const QString &text)
{
    view->scrollTo(index);
    const QPoint centre = view->visualRect(index).center();
    QHelpEvent help(QEvent::ToolTip, centre, view->viewport()->mapToGlobal(centre));
    QApplication::sendEvent(view->viewport(), &help);
    const bool whole = QToolTip::isVisible() && QToolTip::text() == text;
    QToolTip::hideText();
    return whole;
}

// The delegate's own option set-up, reachable from outside a view.
class OptionMirror : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::initStyleOption;
};

// Walks a window's widget tree and reports every visible text wider (or taller) than
// the room its widget gives it, and every picture drawn for a control of another size.
class ClipChecker
{
public:
    explicit ClipChecker(const Allowance &allowance = {}) : m_allowance(allowance) {}

    QStringList check(QWidget *window)
    {
        m_found.clear();
        m_window = window;
        visit(window);
        return m_found;
    }

private:
    void visit(QWidget *widget)
    {
        if (!widget->isVisible()) {
            return;
        }
        if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            // Every page, not only the one that happens to be in front.
            visit(tabs->tabBar());
            const int current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                visit(tabs->widget(i));
            }
            tabs->setCurrentIndex(current);
            return;
        }
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            checkLabel(label);
        } else if (auto *area = qobject_cast<QPlainTextEdit *>(widget)) {
            checkLines(area, area->horizontalScrollBar());
        } else if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
            checkLines(rich, rich->horizontalScrollBar());
        } else if (auto *image = qobject_cast<ImageButton *>(widget); image && image->hasImage()) {
            checkPicture(image, image->image());
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            checkButton(button);
        } else if (auto *bar = qobject_cast<QTabBar *>(widget)) {
            checkTabs(bar);
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            checkCombo(combo);
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && (edit->isReadOnly() || !edit->isEnabled())) {
            checkField(edit);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            checkView(view);
        }
        checkInsideParent(widget);
        for (QObject *child : widget->children()) {
            if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow()) {
                visit(w);
            }
        }
    }

    static QString nameOf(const QWidget *widget)
    {
        QString name = widget->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) {
            return name;
        }
        name = QString::fromLatin1(widget->metaObject()->className());
        for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (!up->objectName().isEmpty() && !up->objectName().startsWith(QLatin1String("qt_"))) {
                return name + QStringLiteral(" in ") + up->objectName();
            }
        }
        return name;
    }

    void report(const QWidget *widget, const QString &text, int needed, int room, const char *unit = "px wide")
    {
        m_found << QStringLiteral("%1: \"%2\" needs %3 %4, has %5")
                       .arg(nameOf(widget), text)
                       .arg(needed)
                       .arg(QLatin1String(unit))
                       .arg(room);
    }

    // Advances rounded up, under any hinting: text is cut when its fractional width
    // exceeds the room.
    static int advance(const QFont &font, const QString &text) { return TextFit::textWidth(font, text); }

    void fits(const QWidget *widget, const QFont &font, const QString &text, const QRect &room)
    {
        const QFontMetrics metrics(font);
        const int wide = advance(font, text);
        if (wide > room.width()) {
            report(widget, text, wide, room.width());
        } else if (metrics.height() > room.height()) {
            report(widget, text, metrics.height(), room.height(), "px high");
        }
    }

    // A widget that sticks out of its parent is cut at the parent's edge.
    void checkInsideParent(const QWidget *widget)
    {
        const QWidget *parent = widget->parentWidget();
        if (!parent || widget->isWindow() || qobject_cast<const QAbstractScrollArea *>(parent->parentWidget())) {
            return;
        }
        if (!parent->rect().contains(widget->geometry())) {
            m_found << QStringLiteral("%1: placed at %2,%3 %4x%5, outside its %6x%7 parent")
                           .arg(nameOf(widget))
                           .arg(widget->x())
                           .arg(widget->y())
                           .arg(widget->width())
                           .arg(widget->height())
                           .arg(parent->width())
                           .arg(parent->height());
        }
    }

    // A picture is drawn for its control's size, and at the screen's pixel ratio.
    void checkPicture(const QWidget *widget, const QPixmap &picture)
    {
        const QSize size = picture.deviceIndependentSize().toSize();
        if (size != widget->size()) {
            m_found << QStringLiteral("%1: picture of %2x%3 drawn for a control of %4x%5")
                           .arg(nameOf(widget))
                           .arg(size.width())
                           .arg(size.height())
                           .arg(widget->width())
                           .arg(widget->height());
        }
        if (picture.devicePixelRatio() < widget->devicePixelRatio()) {
            m_found << QStringLiteral("%1: picture drawn at %2x on a screen of ratio %3")
                           .arg(nameOf(widget))
                           .arg(picture.devicePixelRatio())
                           .arg(widget->devicePixelRatio());
        }
    }

    // Controls stacked over a picture keep clear of its drawing: a title's letters stay whole.
    void checkCovered(const QLabel *label)
    {
        const QWidget *parent = label->parentWidget();
        if (!parent) {
            return;
        }
        const QImage picture = label->pixmap().toImage();
        const qreal scale = qreal(picture.width()) / label->width();
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QLabel *>(label)) + 1; i < siblings.size(); ++i) {
            const auto *above = qobject_cast<const QWidget *>(siblings.at(i));
            if (!above || above->isWindow() || !above->isVisible()) {
                continue;
            }
            const QRect over = above->geometry()
                                   .adjusted(-kClearance, -kClearance, kClearance, kClearance)
                                   .intersected(label->geometry())
                                   .translated(-label->pos());
            if (over.isEmpty()) {
                continue;
            }
            const QRect inPicture(qFloor(over.left() * scale), qFloor(over.top() * scale), qCeil(over.width() * scale),
                                  qCeil(over.height() * scale));
            if (hasInk(picture, inPicture)) {
                m_found << QStringLiteral("%1: covers or touches the drawing of %2 at %3,%4 %5x%6")
                               .arg(nameOf(above), nameOf(label))
                               .arg(over.x())
                               .arg(over.y())
                               .arg(over.width())
                               .arg(over.height());
            }
        }
    }

    // A label's text stands out from what lies behind it, as the window shows it.
    void checkContrast(QLabel *label, const QString &text)
    {
        const QPixmap shot = m_window->grab(QRect(label->mapTo(m_window, QPoint(0, 0)), label->size()));
        const QColor ground = QColor::fromRgb(commonest(shot.toImage()));
        const QColor ink =
            label->palette().color(label->isEnabled() ? QPalette::Active : QPalette::Disabled, label->foregroundRole());
        const qreal ratio = contrastRatio(ink, ground);
        if (ratio < kLeastContrast) {
            m_found << QStringLiteral("%1: \"%2\" in %3 on %4 stands out %5:1, needs %6:1")
                           .arg(nameOf(label), text, ink.name(), ground.name())
                           .arg(ratio, 0, 'f', 2)
                           .arg(kLeastContrast);
        }
    }

    // A text area wraps its lines: none needs scrolling sideways.
    void checkLines(const QWidget *area, const QScrollBar *sideways)
    {
        if (sideways->maximum() > 0) {
            m_found
                << QStringLiteral("%1: lines run %2 px past the right edge").arg(nameOf(area)).arg(sideways->maximum());
        }
    }

    void checkLabel(QLabel *label)
    {
        if (!label->pixmap().isNull()) {
            if (label->hasScaledContents()) {
                checkPicture(label, label->pixmap());
                checkCovered(label);
            }
            return;
        }
        if (label->text().isEmpty()) {
            return;
        }
        const QString text = Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText
                                 ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                 : label->text();
        checkContrast(label, text);
        const QRect room =
            label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        if (label->wordWrap()) {
            const int high = label->heightForWidth(label->width());
            if (high > label->height()) {
                report(label, text, high, label->height(), "px high");
            }
            return;
        }
        const QStringList lines = text.split(QLatin1Char('\n'));
        int wide = 0;
        for (const QString &line : lines) {
            wide = qMax(wide, advance(label->font(), line));
        }
        const int high = label->fontMetrics().height() + label->fontMetrics().lineSpacing() * (lines.size() - 1);
        if (wide > room.width()) {
            report(label, text, wide, room.width());
        } else if (high > room.height()) {
            report(label, text, high, room.height(), "px high");
        }
    }

    void checkButton(QAbstractButton *button)
    {
        if (button->text().isEmpty()) {
            return;
        }
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox *>(button)) {
            contents = QStyle::SE_CheckBoxContents;
        } else if (qobject_cast<QRadioButton *>(button)) {
            contents = QStyle::SE_RadioButtonContents;
        }
        const QRect room = button->style()->subElementRect(contents, &option, button);
        fits(button, button->font(), QString(button->text()).remove(QLatin1Char('&')), room);
    }

    void checkTabs(QTabBar *bar)
    {
        const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        for (int i = 0; i < bar->count(); ++i) {
            QRect room = bar->tabRect(i).adjusted(padding / 2, 0, -padding / 2, 0);
            room.setRight(qMin(room.right(), bar->width() - 1));
            fits(bar, bar->font(), bar->tabText(i), room);
        }
    }

    void checkCombo(QComboBox *combo)
    {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        option.subControls = QStyle::SC_All;
        const QRect room = combo->style()
                               ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                               .adjusted(1, 0, -1, 0);
        for (int i = 0; i < combo->count(); ++i) {
            fits(combo, combo->font(), combo->itemText(i), room);
        }
        if (!combo->isEnabled() && !combo->currentText().isEmpty()) {
            checkValueContrast(combo, room, combo->currentText());
        }
    }

    void checkField(QLineEdit *edit)
    {
        const int frame =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
        // A line edit keeps two pixels inside its frame on each side.
        const QRect room = edit->contentsRect().adjusted(frame + 2, frame, -frame - 2, -frame);
        fits(edit, edit->font(), edit->text(), room);
        if (!edit->text().isEmpty()) {
            checkValueContrast(edit, room, edit->text());
        }
    }

    // A value the subscriber cannot change still reads: its letters stand out from the
    // field's ground. Measured on a grab of a stand-in of the same kind, palette, font,
    // state and size that shows upright strokes, which cover whole pixels in the text's
    // colour (a hairline symbol such as "☜" never does): the ground is the colour most
    // of the text's room shows, the ink the pixel that stands out from it most.
    void checkValueContrast(const QWidget *field, const QRect &room, const QString &text)
    {
        const QString strokes = QStringLiteral("HHHHH");
        std::unique_ptr<QWidget> probe;
        if (const auto *edit = qobject_cast<const QLineEdit *>(field)) {
            auto *copy = new QLineEdit(strokes);
            copy->setReadOnly(edit->isReadOnly());
            copy->setFrame(edit->hasFrame());
            copy->setAlignment(edit->alignment());
            probe.reset(copy);
        } else {
            auto *copy = new QComboBox;
            copy->addItem(strokes);
            probe.reset(copy);
        }
        probe->setPalette(field->palette());
        probe->setFont(field->font());
        probe->setStyleSheet(field->styleSheet());
        probe->setEnabled(field->isEnabled());
        probe->resize(field->size());
        const QImage shot = probe->grab(room).toImage();
        const QColor ground = QColor::fromRgb(commonest(shot));
        QColor ink = ground;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor pixel = QColor::fromRgb(shot.pixel(x, y));
                if (contrastRatio(pixel, ground) > contrastRatio(ink, ground)) {
                    ink = pixel;
                }
            }
        }
        const qreal ratio = contrastRatio(ink, ground);
        if (ratio < kLeastValueContrast) {
            m_found << QStringLiteral("%1: value \"%2\" in %3 on %4 reads at %5:1, needs %6:1")
                           .arg(nameOf(field), text, ink.name(), ground.name())
                           .arg(ratio, 0, 'f', 2)
                           .arg(kLeastValueContrast);
        }
    }

    // Whether the window's allowance names the view's column.
    static bool allowed(const QHash<QString, QStringList> &columns, const QAbstractItemView *view, int column)
    {
        const QStringList titles = columns.value(view->objectName());
        const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
        return titles.contains(QStringLiteral("*")) || titles.contains(title);
    }

    bool mayScrollSideways(const QAbstractItemView *view, int column) const
    {
        return allowed(m_allowance.sideways, view, column) || allowed(m_allowance.pastEdge, view, column);
    }

    // A column that lies past the right edge starts there: none shows cut at the edge.
    void checkEdge(QTableView *table)
    {
        const QHeaderView *header = table->horizontalHeader();
        const int viewport = table->viewport()->width();
        for (int column = 0; column < header->count(); ++column) {
            const int left = header->sectionViewportPosition(column);
            if (header->isSectionHidden(column) || !allowed(m_allowance.pastEdge, table, column) || left >= viewport ||
                left + header->sectionSize(column) <= viewport) {
                continue;
            }
            m_found << QStringLiteral("%1: column \"%2\" shows %3 of its %4 px, cut at the right edge")
                           .arg(nameOf(table), table->model()->headerData(column, Qt::Horizontal).toString())
                           .arg(viewport - left)
                           .arg(header->sectionSize(column));
        }
    }

    void checkView(QAbstractItemView *view)
    {
        QAbstractItemModel *model = view->model();
        if (!model) {
            return;
        }
        if (auto *tree = qobject_cast<QTreeView *>(view)) {
            tree->expandAll();
            QApplication::processEvents();
            checkTree(tree);
            return;
        }
        auto *table = qobject_cast<QTableView *>(view);
        if (table && table->horizontalHeader()->isVisible()) {
            checkHeader(table);
        }
        if (table) {
            checkEdge(table);
        }
        const int viewport = view->viewport()->width();
        const int focus = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        OptionMirror mirror;
        struct Cut
        {
            QPersistentModelIndex index;
            QString text;
            int wide;
            int room;
        };
        QList<Cut> cut;
        QSet<int> outOfView;
        checkRows(view, QModelIndex(), [&](const QModelIndex &index) {
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.font = view->font();
            option.widget = view;
            option.textElideMode = view->textElideMode();
            option.decorationSize = view->iconSize().isValid()
                                        ? view->iconSize()
                                        : QSize(view->style()->pixelMetric(QStyle::PM_SmallIconSize),
                                                view->style()->pixelMetric(QStyle::PM_SmallIconSize));
            option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            mirror.initStyleOption(&option, index);
            option.rect = view->visualRect(index);
            if (option.text.isEmpty() || option.rect.isEmpty()) {
                return;
            }
            // The style lays the text out by its own advance: under each hinting in turn,
            // the tighter kept.
            QRect room;
            int wide = 0;
            QFont hinted = option.font;
            hinted.setHintingPreference(QFont::PreferFullHinting);
            for (const QFont &font : {option.font, hinted}) {
                option.font = font;
                option.fontMetrics = QFontMetrics(font);
                const QRect laid = view->style()
                                       ->subElementRect(QStyle::SE_ItemViewItemText, &option, view)
                                       .adjusted(focus, 0, -focus, 0);
                const int needed = qCeil(QFontMetricsF(font).horizontalAdvance(option.text));
                if (room.isNull() || needed - laid.width() > wide - room.width() || laid.right() > room.right()) {
                    room = laid;
                    wide = needed;
                }
            }
            if (!table) {
                // A list cuts its rows at its right edge.
                room.setRight(qMin(room.right(), viewport - 1));
            } else if (!mayScrollSideways(view, index.column()) && room.right() > viewport - 1) {
                if (!outOfView.contains(index.column())) {
                    outOfView.insert(index.column());
                    report(view, option.text, wide, qMin(room.width(), viewport - room.left()), "px wide, in view");
                }
                return;
            }
            if (wide > room.width()) {
                cut << Cut{index, option.text, wide, room.width()};
            }
        });
        // One line per column is enough to find the fault.
        QSet<int> reported;
        for (const Cut &c : std::as_const(cut)) {
            if (reported.contains(c.index.column())) {
                continue;
            }
            if (!allowed(m_allowance.elided, view, c.index.column()) || !tipsWholeText(view, c.index, c.text)) {
                report(view, c.text, c.wide, c.room);
                reported.insert(c.index.column());
            }
        }
    }

    // A tree node shows whole, or elided inside the tree's edge with its whole text as
    // a tooltip; never cut by the edge. The node's room is what the tree's own delegate
    // needs for it, its icon included.
    void checkTree(QTreeView *tree)
    {
        const int viewport = tree->viewport()->width();
        bool cutReported = false;
        bool tipReported = false;
        checkRows(tree, QModelIndex(), [&](const QModelIndex &index) {
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect cell = tree->visualRect(index);
            if (text.isEmpty() || cell.isEmpty()) {
                return;
            }
            QStyleOptionViewItem option;
            option.initFrom(tree);
            option.widget = tree;
            option.rect = cell;
            option.textElideMode = tree->textElideMode();
            option.decorationSize = tree->iconSize().isValid()
                                        ? tree->iconSize()
                                        : QSize(tree->style()->pixelMetric(QStyle::PM_SmallIconSize),
                                                tree->style()->pixelMetric(QStyle::PM_SmallIconSize));
            // Under each hinting in turn, the wider kept.
            int needed = 0;
            QFont hinted = tree->font();
            hinted.setHintingPreference(QFont::PreferFullHinting);
            for (const QFont &font : {tree->font(), hinted}) {
                option.font = font;
                option.fontMetrics = QFontMetrics(font);
                needed = qMax(needed, tree->itemDelegateForIndex(index)->sizeHint(option, index).width());
            }
            const int shown = qMin(cell.right(), viewport - 1) - cell.left() + 1;
            if (needed <= shown) {
                return;
            }
            if (cell.right() > viewport - 1) {
                if (!cutReported) {
                    cutReported = true;
                    report(tree, text, needed, shown, "px wide, cut at the right edge");
                }
            } else if (!tipReported && !tipsWholeText(tree, index, text)) {
                tipReported = true;
                report(tree, text, needed, shown, "px wide, elided without its whole text as a tooltip");
            }
        });
    }

    template <typename Check> void checkRows(QAbstractItemView *view, const QModelIndex &parent, Check check)
    {
        QAbstractItemModel *model = view->model();
        auto *table = qobject_cast<QTableView *>(view);
        auto *tree = qobject_cast<QTreeView *>(view);
        for (int row = 0; row < model->rowCount(parent); ++row) {
            for (int column = 0; column < model->columnCount(parent); ++column) {
                if ((table && table->isColumnHidden(column)) || (tree && tree->isColumnHidden(column))) {
                    continue;
                }
                const QModelIndex index = model->index(row, column, parent);
                check(index);
                if (tree && column == 0 && model->hasChildren(index)) {
                    checkRows(view, index, check);
                }
            }
        }
    }

    void checkHeader(QTableView *table)
    {
        QHeaderView *header = table->horizontalHeader();
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const int viewport = header->viewport()->width();
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section)) {
                continue;
            }
            const QString text = header->model()->headerData(section, header->orientation()).toString();
            const int left = header->sectionViewportPosition(section);
            // The section's border line takes a pixel of it.
            QRect room(left + margin, 0, header->sectionSize(section) - 2 * margin - 1, header->height());
            if (!mayScrollSideways(table, section)) {
                room.setRight(qMin(room.right(), viewport - 1));
            }
            fits(header, header->font(), text, room);
        }
    }

    Allowance m_allowance;
    QWidget *m_window = nullptr;
    QStringList m_found;
};

// The windows' lists as they were designed: the history lists hold more columns than
// the card is wide; the recipient picker shows whom a row reaches in the first view,
// the reminders what is due for whom, and their last column (the group, the number)
// wholly past its edge.
// Messages, mail addresses and notices are free text of any length.
const QHash<QString, Allowance> kAllowances = {
    {QStringLiteral("main-history"),
     {{{QStringLiteral("list_JTable1"), {QStringLiteral("*")}},
       {QStringLiteral("list_JTable2"), {QStringLiteral("*")}},
       {QStringLiteral("list_JTable3"), {QStringLiteral("*")}}},
      {},
      {{QStringLiteral("list_JTable1"), {QStringLiteral("메시지")}},
       {QStringLiteral("list_JTable2"), {QStringLiteral("메시지")}},
       {QStringLiteral("list_JTable3"), {QStringLiteral("이메일주소")}}}}},
    {QStringLiteral("recipient-picker"), {{}, {{QStringLiteral("JTable1"), {QStringLiteral("소속그룹")}}}, {}}},
    {QStringLiteral("reminders"),
     {{},
      {{QStringLiteral("JTable1"), {QStringLiteral("전화번호")}}},
      {{QStringLiteral("JList1"), {QStringLiteral("*")}}}}},
};

} // namespace

// Every text of every window and card fits whole at the windows' own sizes.
class TestTextFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void checkerCatches_data();
    void checkerCatches();
    void everyTextFits_data();
    void everyTextFits();
    void reservationStripIsOneRow();
    void counterShowsEveryDigit_data();
    void counterShowsEveryDigit();
    void balanceShowsEveryDigit_data();
    void balanceShowsEveryDigit();
    void numberShrinksToShowWhole_data();
    void numberShrinksToShowWhole();
    void longTreeNodeIsElidedWithItsWholeText_data();
    void longTreeNodeIsElidedWithItsWholeText();
    void everyPictureLabelReads_data();
    void everyPictureLabelReads();

private:
    std::unique_ptr<Showcase> m_showcase;
};

void TestTextFit::initTestCase()
{
    m_showcase = std::make_unique<Showcase>();
    QVERIFY(m_showcase->isReady());
}

void TestTextFit::cleanupTestCase()
{
    m_showcase.reset();
}

// The checker itself: each kind of control, too small for its text, is named.
void TestTextFit::checkerCatches_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("label") << QStringLiteral("label");
    QTest::newRow("button") << QStringLiteral("button");
    QTest::newRow("check box") << QStringLiteral("check");
    QTest::newRow("combo item") << QStringLiteral("combo");
    QTest::newRow("tab") << QStringLiteral("tab");
    QTest::newRow("header section") << QStringLiteral("header");
    QTest::newRow("tick column title") << QStringLiteral("tick");
    QTest::newRow("table cell") << QStringLiteral("cell");
    QTest::newRow("column cut at the edge") << QStringLiteral("edge");
    QTest::newRow("outside the window") << QStringLiteral("outside");
    QTest::newRow("unwrapped text area") << QStringLiteral("lines");
    QTest::newRow("faint text") << QStringLiteral("faint");
    QTest::newRow("control over a picture's drawing") << QStringLiteral("covered");
    QTest::newRow("faint value in a disabled field") << QStringLiteral("disabled field");
    QTest::newRow("faint value in a disabled combo") << QStringLiteral("disabled combo");
    QTest::newRow("tree node cut at the edge") << QStringLiteral("tree cut");
    QTest::newRow("tree node elided without a tooltip") << QStringLiteral("tree elided");
}

void TestTextFit::checkerCatches()
{
    QFETCH(QString, kind);
    const QString phone = QStringLiteral("011-12345678");
    QWidget window;
    window.resize(200, 200);
    QWidget *control = nullptr;
    QTableView *table = nullptr;
    Allowance allowance;
    QStandardItemModel model(1, 1);
    model.setHorizontalHeaderLabels({QStringLiteral("메시지종류")});
    model.setItem(0, 0, new QStandardItem(phone));
    QRect place(10, 10, 40, 24);
    // Given room: the default makes every control large.
    std::function<void()> mend = [&] {
        control->setGeometry(0, 0, 200, 200);
        if (table) {
            table->setColumnWidth(0, 180);
        }
    };
    if (kind == QLatin1String("label")) {
        control = new QLabel(phone, &window);
    } else if (kind == QLatin1String("button")) {
        control = new QPushButton(QStringLiteral("주소록 가져오기"), &window);
    } else if (kind == QLatin1String("check")) {
        control = new QCheckBox(QStringLiteral("남궁민수"), &window);
    } else if (kind == QLatin1String("combo")) {
        auto *combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("1"), QStringLiteral("인터넷으로 전송")});
        control = combo;
    } else if (kind == QLatin1String("tab")) {
        auto *tabs = new QTabWidget(&window);
        tabs->addTab(new QWidget, QStringLiteral("구성원 목록"));
        tabs->setUsesScrollButtons(false);
        control = tabs;
    } else if (kind == QLatin1String("header") || kind == QLatin1String("cell") || kind == QLatin1String("tick") ||
               kind == QLatin1String("edge")) {
        table = new QTableView(&window);
        table->setModel(&model);
        table->verticalHeader()->hide();
        table->horizontalHeader()->setMinimumSectionSize(10);
        if (kind == QLatin1String("header")) {
            model.setItem(0, 0, new QStandardItem(QStringLiteral("1")));
            table->setColumnWidth(0, 30);
        } else if (kind == QLatin1String("tick")) {
            // A tick column's one-letter title, given as a tooltip too.
            auto *title = new QStandardItem(QStringLiteral("S"));
            title->setToolTip(QStringLiteral("S"));
            model.setHorizontalHeaderItem(0, title);
            auto *tick = new QStandardItem;
            tick->setCheckable(true);
            model.setItem(0, 0, tick);
            table->setColumnWidth(0, 10);
        } else if (kind == QLatin1String("edge")) {
            // The group lies past the right edge, but shows there in part.
            model.setHorizontalHeaderLabels({QStringLiteral("이름"), QStringLiteral("소속그룹")});
            model.setItem(0, 0, new QStandardItem(QStringLiteral("남궁민수")));
            model.setItem(0, 1, new QStandardItem(QStringLiteral("대학동창")));
            table->setColumnWidth(0, 100);
            table->setColumnWidth(1, 100);
            allowance.pastEdge.insert(QStringLiteral("cramped"), {QStringLiteral("소속그룹")});
            mend = [&] { table->setColumnWidth(0, table->viewport()->width()); };
        } else {
            table->setColumnWidth(0, 40);
        }
        control = table;
        place = QRect(10, 10, 150, 80);
    } else if (kind == QLatin1String("lines")) {
        auto *area = new QPlainTextEdit(phone, &window);
        area->setLineWrapMode(QPlainTextEdit::NoWrap);
        control = area;
    } else if (kind == QLatin1String("faint")) {
        // Red on dark green, wide enough for its text.
        window.setAutoFillBackground(true);
        QPalette ground = window.palette();
        ground.setColor(QPalette::Window, QColor(52, 119, 48));
        window.setPalette(ground);
        control = new QLabel(QStringLiteral("메시지 전송중...."), &window);
        control->setStyleSheet(QStringLiteral("color: red;"));
        place = QRect(10, 10, 150, 24);
        mend = [&] { control->setStyleSheet(QStringLiteral("color: red; background-color: white;")); };
    } else if (kind == QLatin1String("disabled field") || kind == QLatin1String("disabled combo")) {
        // The style's own grey on grey; black reads.
        if (kind == QLatin1String("disabled field")) {
            control = new QLineEdit(QStringLiteral("1234500"), &window);
        } else {
            auto *combo = new QComboBox(&window);
            combo->addItem(QStringLiteral("인터넷으로 전송"));
            control = combo;
        }
        control->setEnabled(false);
        place = QRect(10, 10, 150, 24);
        mend = [&] {
            QPalette colours = control->palette();
            colours.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
            colours.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::black);
            control->setPalette(colours);
        };
    } else if (kind == QLatin1String("tree cut") || kind == QLatin1String("tree elided")) {
        auto *tree = new QTreeView(&window);
        auto *nodes = new QStandardItemModel(tree);
        auto *root = new QStandardItem(QStringLiteral("전체"));
        auto *group = new QStandardItem(QStringLiteral("단골손님모임친구들"));
        root->appendRow(group);
        nodes->appendRow(root);
        tree->setModel(nodes);
        tree->setHeaderHidden(true);
        tree->setFrameShape(QFrame::NoFrame);
        control = tree;
        place = QRect(10, 10, 80, 80);
        if (kind == QLatin1String("tree cut")) {
            // The hidden header's column runs on past the tree's edge.
            tree->header()->resizeSection(0, 120);
            mend = [tree] {
                tree->setGeometry(0, 0, 200, 200);
                tree->header()->resizeSection(0, 190);
            };
        } else {
            // Elided inside the edge: the whole text must come as a tooltip.
            tree->header()->resizeSection(0, 60);
            mend = [group] { group->setToolTip(group->text()); };
        }
    } else if (kind == QLatin1String("covered")) {
        // A title's picture: light letters on a dark band, a bar over them.
        const qreal ratio = window.devicePixelRatioF();
        QPixmap band(QSize(150, 40) * ratio);
        band.setDevicePixelRatio(ratio);
        band.fill(QColor(52, 119, 48));
        QPainter painter(&band);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 150, 40), Qt::AlignCenter, QStringLiteral("메시지 전송"));
        painter.end();
        auto *title = new QLabel(&window);
        title->setPixmap(band);
        title->setScaledContents(true);
        title->setGeometry(10, 10, 150, 40);
        control = new QProgressBar(&window);
        place = QRect(10, 26, 150, 10);
        mend = [&] { control->setGeometry(10, 60, 150, 10); };
    } else {
        control = new QLabel(QStringLiteral("종료"), &window);
        place = QRect(180, 10, 40, 20);
    }
    control->setObjectName(QStringLiteral("cramped"));
    control->setGeometry(place);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList found = ClipChecker(allowance).check(&window);
    QVERIFY2(!found.filter(QStringLiteral("cramped")).isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));

    mend();
    QApplication::processEvents();
    const QStringList roomy = ClipChecker(allowance).check(&window);
    QVERIFY2(roomy.isEmpty(), qPrintable(roomy.join(QLatin1Char('\n'))));
}

void TestTextFit::everyTextFits_data()
{
    QTest::addColumn<QString>("scene");
    for (const QString &scene : Showcase::scenes()) {
        QTest::newRow(qPrintable(scene)) << scene;
    }
}

void TestTextFit::everyTextFits()
{
    QFETCH(QString, scene);
    QWidget *window = m_showcase->open(scene);
    QVERIFY2(window, qPrintable(scene));
    const QStringList found = ClipChecker(kAllowances.value(scene)).check(window);
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 \"%2\":\n  ").arg(scene, window->windowTitle()) +
                                         found.join(QStringLiteral("\n  "))));
}

// Year, month, day, hour and minute read as one moment, left to right on one row.
void TestTextFit::reservationStripIsOneRow()
{
    QWidget *window = m_showcase->open(QStringLiteral("main-message"));
    QVERIFY(window);
    int right = -1;
    int top = -1;
    for (const char *name : {"msg_jcbx_year", "msg_jcbx_month", "msg_jcbx_date", "msg_jcbx_hours", "msg_jcbx_minute"}) {
        const auto *combo = window->findChild<QComboBox *>(QString::fromLatin1(name));
        QVERIFY2(combo && combo->isVisible(), name);
        const QRect place(combo->mapTo(window, QPoint(0, 0)), combo->size());
        if (top >= 0) {
            QCOMPARE(place.top(), top);
        }
        QVERIFY2(place.left() > right, name);
        top = place.top();
        right = place.right();
    }
}

void TestTextFit::counterShowsEveryDigit_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("pieces");
    QTest::newRow("four digits") << QString(500, QChar(0xAC00)) << QStringLiteral("1000") << QStringLiteral("13");
    QTest::newRow("five digits") << QString(99999, QLatin1Char('a')) << QStringLiteral("99999")
                                 << QStringLiteral("1235");
    QTest::newRow("six digits") << QString(61728, QChar(0xAC00)) << QStringLiteral("123456") << QStringLiteral("1525");
    QTest::newRow("a hundred thousand syllables")
        << QString(100000, QChar(0xAC00)) << QStringLiteral("200000") << QStringLiteral("2470");
}

// A long message's byte counter and piece counter show every digit, left to right on
// the row of "즉시 전송", and the card's texts all still read.
void TestTextFit::counterShowsEveryDigit()
{
    QFETCH(QString, message);
    QFETCH(QString, bytes);
    QFETCH(QString, pieces);
    QWidget *window = m_showcase->open(QStringLiteral("main-message"));
    QVERIFY(window);
    auto *area = window->findChild<QPlainTextEdit *>(QStringLiteral("msg_jtxta_message"));
    QVERIFY(area);
    const QString before = area->toPlainText();
    const auto restore = qScopeGuard([area, before] { area->setPlainText(before); });
    area->setPlainText(message);
    QApplication::processEvents();
    QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("msg_jtxt_count"))->text(), bytes);
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("msg_JlblCnt"))->text(), pieces);

    const QStringList found = ClipChecker().check(window);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));

    const auto *card = window->findChild<QWidget *>(QStringLiteral("msg_card"));
    QVERIFY(card);
    const QList<QLabel *> labels = card->findChildren<QLabel *>();
    const auto labelled = [&labels](const QString &text) -> QWidget * {
        const auto found = std::find_if(labels.cbegin(), labels.cend(), [&](QLabel *l) { return l->text() == text; });
        return found == labels.cend() ? nullptr : *found;
    };
    const QList<QWidget *> row{
        card->findChild<QWidget *>(QStringLiteral("msg_jrbtn_prompt")),
        card->findChild<QWidget *>(QStringLiteral("msg_jtxt_count")), labelled(QStringLiteral(" Byte/ ")),
        card->findChild<QWidget *>(QStringLiteral("msg_JlblCnt")), labelled(QStringLiteral("건"))};
    int right = -1;
    for (const QWidget *widget : row) {
        QVERIFY(widget && widget->isVisible());
        QCOMPARE(widget->y(), row.first()->y());
        QVERIFY2(widget->x() > right, qPrintable(widget->objectName()));
        right = widget->geometry().right();
    }
}

void TestTextFit::balanceShowsEveryDigit_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("field");
    // Each longer than its field shows at the card's own font.
    QTest::addColumn<QString>("digits");
    QTest::newRow("message card") << QStringLiteral("main-message") << QStringLiteral("msg_jtxt_charge")
                                  << QStringLiteral("123456789012");
    QTest::newRow("information card") << QStringLiteral("main-info") << QStringLiteral("mf_jtxt_mf_charge")
                                      << QStringLiteral("12345678901234");
}

// The server's balance shows with every digit in both balance fields, however long.
void TestTextFit::balanceShowsEveryDigit()
{
    QFETCH(QString, scene);
    QFETCH(QString, field);
    QFETCH(QString, digits);
    QWidget *window = m_showcase->open(scene);
    QVERIFY(window);
    auto *balance = window->findChild<QLineEdit *>(field);
    QVERIFY(balance);
    const QString before = balance->text();
    const auto restore = qScopeGuard([balance, before] { balance->setText(before); });
    const int frame =
        balance->hasFrame() ? balance->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, balance) : 0;
    QVERIFY(TextFit::textWidth(balance->parentWidget()->font(), digits) >
            balance->contentsRect().width() - 2 * (2 + frame));
    balance->setText(digits);
    QApplication::processEvents();

    const QStringList found = ClipChecker().check(window);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
}

void TestTextFit::numberShrinksToShowWhole_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("smaller");
    QTest::newRow("fits as it is") << QStringLiteral("80") << false;
    QTest::newRow("the most bytes a count can hold") << QStringLiteral("2147483647") << true;
    QTest::newRow("the most pieces") << QStringLiteral("26512144") << true;
}

// Any number shows whole in the counters' room, in the parent's font while it fits
// there, and back in that font once it fits again.
void TestTextFit::numberShrinksToShowWhole()
{
    QFETCH(QString, number);
    QFETCH(bool, smaller);
    QWidget *shown = m_showcase->open(QStringLiteral("main-message"));
    QVERIFY(shown);
    const auto *count = shown->findChild<QLineEdit *>(QStringLiteral("msg_jtxt_count"));
    const auto *pieces = shown->findChild<QLabel *>(QStringLiteral("msg_JlblCnt"));
    QVERIFY(count && pieces);
    // The counters as the card makes them, on a window of their own.
    QWidget window;
    window.resize(200, 60);
    auto *field = new QLineEdit(&window);
    field->setGeometry(QRect(QPoint(10, 10), count->size()));
    field->setAlignment(count->alignment());
    field->setEnabled(false);
    field->setReadOnly(true);
    keepTextReadableWhenDisabled(field);
    auto *label = new QLabel(&window);
    label->setGeometry(QRect(QPoint(100, 10), pieces->size()));
    label->setAlignment(pieces->alignment());
    const int full = QFontInfo(window.font()).pixelSize();

    for (const QString &text : {number, QStringLiteral("0")}) {
        field->setText(text);
        label->setText(text);
        TextFit::shrinkToShow(field);
        TextFit::shrinkToShow(label);
        const QStringList found = ClipChecker().check(&window);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
        const bool shrunk = text == number && smaller;
        QCOMPARE(QFontInfo(field->font()).pixelSize() < full, shrunk);
        QCOMPARE(QFontInfo(label->font()).pixelSize() < full, shrunk);
    }
}

void TestTextFit::longTreeNodeIsElidedWithItsWholeText_data()
{
    QTest::addColumn<QString>("scene");
    QTest::newRow("recipient picker") << QStringLiteral("recipient-picker");
    QTest::newRow("address-book card") << QStringLiteral("main-addressbook");
    QTest::newRow("anniversary register") << QStringLiteral("anniversary-register");
    QTest::newRow("emoticon picker") << QStringLiteral("emoticon-picker");
}

// A node longer than the tree is wide is elided inside the tree's edge, and resting
// the pointer on it shows the whole text.
void TestTextFit::longTreeNodeIsElidedWithItsWholeText()
{
    QFETCH(QString, scene);
    QWidget *window = m_showcase->open(scene);
    QVERIFY(window);
    auto *tree = window->findChild<QTreeView *>();
    QVERIFY(tree);
    // The page that holds the tree in front.
    for (QWidget *page = tree; page->parentWidget(); page = page->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget());
            tabs && tabs->indexOf(page) >= 0) {
            tabs->setCurrentWidget(page);
        }
    }
    QApplication::processEvents();
    QVERIFY(tree->isVisible());
    auto *nodes = qobject_cast<QStandardItemModel *>(tree->model());
    QVERIFY(nodes && nodes->item(0) && nodes->item(0)->child(0) && nodes->item(0)->child(0)->child(0));
    QStandardItem *group = nodes->item(0)->child(0);
    QStandardItem *member = group->child(0);
    const QStringList before{group->text(), member->text()};
    const auto restore = qScopeGuard([=] {
        group->setText(before.at(0));
        member->setText(before.at(1));
    });
    // Wider than the whole tree, however wide the window makes it.
    const auto tooLong = [tree](QString text, const QString &more) {
        while (tree->fontMetrics().horizontalAdvance(text) <= tree->viewport()->width()) {
            text += more;
        }
        return text;
    };
    group->setText(tooLong(QStringLiteral("단골손님"), QStringLiteral("모임")));
    member->setText(tooLong(QStringLiteral("남궁민수"), QStringLiteral("정호")));
    tree->expandAll();
    QApplication::processEvents();
    for (const QStandardItem *node : {group, member}) {
        const QRect cell = tree->visualRect(node->index());
        QVERIFY2(cell.right() < tree->viewport()->width(), qPrintable(node->text()));
        QVERIFY2(tipsWholeText(tree, node->index(), node->text()), qPrintable(node->text()));
    }
    const QStringList found = ClipChecker(kAllowances.value(scene)).check(window);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
}

void TestTextFit::everyPictureLabelReads_data()
{
    QTest::addColumn<Artwork>("artwork");
    QString error;
    const QList<Artwork> catalogue = readCatalogue(QStringLiteral(CORVELLA_CATALOGUE), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const Artwork &artwork : catalogue) {
        if (!artwork.label.isEmpty()) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(artwork.style, artwork.name))) << artwork;
        }
    }
}

// Every label and pictogram drawn into the program's pictures, at 1x and at 2x, reads
// against the picture's ground as the windows' own texts do.
void TestTextFit::everyPictureLabelReads()
{
    QFETCH(Artwork, artwork);
    const QString path = QDir(QStringLiteral(CORVELLA_IMAGES_DIR)).filePath(artwork.name);
    Artwork bare = artwork;
    bare.label.clear();
    for (const qreal scale : {1.0, 2.0}) {
        const QString file = scale > 1 ? doubleName(path) : path;
        const QImage drawn = QImage(file).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!drawn.isNull(), qPrintable(file));
        QString error;
        const QImage ground = drawArtwork(bare, scale, &error).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(ground.size(), drawn.size());
        const qreal ratio = labelContrast(drawn, ground);
        QVERIFY2(ratio >= kLeastValueContrast, qPrintable(QStringLiteral("%1 \"%2\" reads at %3:1, needs %4:1")
                                                              .arg(QFileInfo(file).fileName(), artwork.label)
                                                              .arg(ratio, 0, 'f', 2)
                                                              .arg(kLeastValueContrast)));
    }
}

QTEST_MAIN(TestTextFit)
#include "tst_text_fit.moc"
