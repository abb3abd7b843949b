#pragma once

#include <QString>

class QAbstractItemModel;
class QTableView;
class QWidget;

// The table look the windows share; each caller adds its own widths, scroll bars and colours.

// Rows without numbers, 18 pixels high.
void setPlainRows(QTableView *table);

// A named table of the model with plain rows, read-only, one row picked at a time.
// A checkable cell (the tick column) ticks and unticks on a mouse click anywhere in it,
// however narrow the column, and columns may be set as narrow as 10 pixels.
QTableView *listTable(const QString &name, QAbstractItemModel *model, QWidget *parent);

// The cells and the column titles at the given pixel size.
void setTableFont(QTableView *table, int pixelSize);

// Black grid lines inside a black border.
void setBlackGrid(QTableView *table);
