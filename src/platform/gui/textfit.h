#pragma once

#include <QString>
#include <QStringList>

class QAbstractItemView;
class QFont;
class QLabel;
class QLineEdit;
class QTableView;

// Sizing that keeps the windows' texts whole at the interface font.
namespace TextFit {

// The longest values a list realistically shows.
inline const QString kName = QStringLiteral("남궁민수");            // four syllables
inline const QString kDashedPhone = QStringLiteral("011-12345678"); // eleven digits as the store gives them
inline const QString kKind = QStringLiteral("결혼기념일");          // the longest anniversary kind
inline const QString kDate = QStringLiteral("1980-12-24");
inline const QString kMoment = QStringLiteral("2026-12-17 09:41:07");

// The text's advance in the font, rounded up, under whichever font hinting the
// desktop chooses: full hinting widens digits by up to a pixel each.
int textWidth(const QFont &font, const QString &text);

// The width a cell of the view needs to show the text whole: its advance in the
// view's font and the margins the style keeps inside a cell.
int cellWidth(const QAbstractItemView *view, const QString &text);

// The width a frameless line edit needs to show its text whole.
int fieldWidth(const QLineEdit *field);

// Shows the text of a field or label whole in the room it has: the font is the
// parent's, made smaller only as far as the text needs. A number never loses a digit,
// however long it grows. Called after each change of the text.
void shrinkToShow(QLineEdit *field);
void shrinkToShow(QLabel *label);
// The same after every change of the field's text, whoever writes it.
void keepWhole(QLineEdit *field);

// Widens the column, never narrows it, so that its title and every sample show whole.
void widenColumn(QTableView *table, int column, const QStringList &samples = {});

// Widens every column for its title and for the longest value a column of that title
// shows (a name, a number, a moment, ...); free text such as messages and mail
// addresses is cut with an ellipsis and shown whole as a tooltip (tipWholeText).
// A tick column (its header gives its title as a tooltip) gets room for the style's
// check box, which also shows its one-letter title whole.
void fitColumns(QTableView *table);

// For a table with more columns than its view shows: the column stretches to the
// view's right edge, however the view's width changes (a scroll bar that comes or
// goes), so the columns after it lie wholly past that edge, reached with the
// scroll bar, and none shows cut there. It never gets narrower than it is now.
void endColumnsAtEdge(QTableView *table, int column);

// A cell too narrow for its text shows the text cut with an ellipsis; resting the
// pointer on it shows the whole text as a tooltip.
void tipWholeText(QAbstractItemView *view);

} // namespace TextFit
