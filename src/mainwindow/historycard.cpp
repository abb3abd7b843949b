/*
 * Builds three tab pages, each with a titled table over its own list model, plus export buttons on
 * all three and delete buttons on the sent and member pages. reload asks the models to read. An
 * export fetches every row and renders the text columns as tab-separated lines. The text is
 * encoded and written in one step into the export folder, then opened. Deleting members goes
 * through the models' gateway call, then asks the address-book card to reload, and reports an
 * unreachable server last.
 */
#include "historycard.h"

#include "codec.h"
#include "fonts.h"
#include "historymodels.h"
#include "imagebutton.h"
#include "listtable.h"
#include "seams.h"
#include "settings.h"
#include "textfit.h"
#include "trace.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>

namespace {

// Text colour of all three tables.
const QColor kDarkGrey(64, 64, 64);
// The top of every page button, just below the tables, which end at 28 + 212 = 240.
constexpr int kButtonY = 246;

// A line break or TAB inside a cell would split the cell or the line of the export.
QString exportCell(QString text)
{
    // Each separator becomes one space, so "a\r\nb" becomes "a  b".
    for (const QChar separator : {QLatin1Char('\r'), QLatin1Char('\n'), QLatin1Char('\t')}) {
        text.replace(separator, QLatin1Char(' '));
    }
    return text;
}

// The column titles, then one line per row, each field followed by a TAB and each line
// by CR LF; the tick is left out.
QString exportText(const CheckableTableModel &model)
{
    const QLatin1String lineEnd("\r\n");
    const int columns = model.columnCount();
    QString text;
    // Starting at firstTextColumn skips the tick column of tickable lists; every field, the last
    // one included, ends with a TAB, so a two-column row reads "x\ty\t\r\n".
    for (int column = model.firstTextColumn(); column < columns; ++column) {
        text += exportCell(model.headerData(column, Qt::Horizontal).toString()) + QLatin1Char('\t');
    }
    text += lineEnd;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = model.firstTextColumn(); column < columns; ++column) {
            text += exportCell(model.index(row, column).data().toString()) + QLatin1Char('\t');
        }
        text += lineEnd;
    }
    return text;
}

// The Korean code page, which the subscriber's spreadsheets and editors read; when a
// character has no place in it the whole file is UTF-8 with a byte-order mark instead,
// so that nothing is silently replaced.
QByteArray exportBytes(const QString &text, const QString &path)
{
    const QByteArray bytes = Codec::toCp949(text);
    // If decoding the code-page bytes gives back the same text, no character was lost.
    if (Codec::fromCp949(bytes) == text) {
        return bytes;
    }
    Trace::line(QStringLiteral("코드 페이지 949에 없는 문자가 있어 UTF-8(BOM)로 저장합니다: ") + path);
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace

// The models exist before the body runs, because addPage hands each one to its table.
HistoryCard::HistoryCard(All_DataBase &db, QWidget *parent)
    : CardPanel(QStringLiteral("qv_mainbg.gif"), parent), m_myModel(new MyTableModel(db, this)),
      m_myModel2(new MyTableModel2(db, this)), m_myModel3(new AddrTableModel(db, this))
{
    setObjectName(QStringLiteral("list_imagePanel1"));
    setFixedSize(341, 312);

    // addPage adds its page to this widget, so it must exist before the pages are built.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("list_JTabbedPane1"));
    m_tabs->setFont(plainFont(12));
    m_tabs->setAutoFillBackground(true);
    QPalette grey = m_tabs->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    m_tabs->setPalette(grey);
    m_tabs->setGeometry(4, 4, 333, 304);

    // Pages are added in tab order: 0 reservations, 1 sent, 2 members. The width lists follow the
    // columns: five for the reservation list, eight for the sent list (tick plus seven), five for
    // the member list (tick plus four).
    QWidget *reservations =
        addPage(QStringLiteral("list_Resv_Pane"), QStringLiteral("예약 현황"), QStringLiteral("list_JLabel2"),
                QStringLiteral("qv_par_tl01.gif"), m_myModel, QStringLiteral("list_JTable1"), {130, 60, 45, 80, 160});
    QWidget *sent = addPage(QStringLiteral("list_Send_Pane"), QStringLiteral("발송 목록"),
                            QStringLiteral("list_JLabel4"), QStringLiteral("qv_par_tl02.gif"), m_myModel2,
                            QStringLiteral("list_JTable2"), {10, 65, 55, 80, 50, 50, 160, 100});
    QWidget *members =
        addPage(QStringLiteral("list_Addr_Pane"), QStringLiteral("구성원 목록"), QStringLiteral("list_JLabel1"),
                QStringLiteral("qv_par_tl03.gif"), m_myModel3, QStringLiteral("list_JTable3"), {10, 65, 50, 78, 100});
    m_tabs->setCurrentIndex(0);

    const QString exportImage = QStringLiteral("qv_par_but03.gif");
    const QString exportPressed = QStringLiteral("qv_par_but03a.gif");
    const QString deleteImage = QStringLiteral("qv_par_but01.gif");
    const QString deletePressed = QStringLiteral("qv_par_but01a.gif");
    // Export buttons sit at x 263 and delete buttons at x 199; at 60 pixels wide, a delete button
    // ends at 259, four pixels short of export.
    ImageButton *down = pageButton(reservations, QStringLiteral("list_btn_Down"), exportImage, exportPressed,
                                   QStringLiteral("내보내기"), 263);
    ImageButton *down2 =
        pageButton(sent, QStringLiteral("list_btn_Down2"), exportImage, exportPressed, QStringLiteral("내보내기"), 263);
    ImageButton *del2 =
        pageButton(sent, QStringLiteral("list_btn_Del2"), deleteImage, deletePressed, QStringLiteral("삭제"), 199);
    ImageButton *down3 = pageButton(members, QStringLiteral("list_btn_Down3"), exportImage, exportPressed,
                                    QStringLiteral("내보내기"), 263);
    ImageButton *del3 =
        pageButton(members, QStringLiteral("list_btn_Del3"), deleteImage, deletePressed, QStringLiteral("삭제"), 199);

    connect(down, &QPushButton::clicked, this, &HistoryCard::list_btnDown_actionPerformed);
    connect(down2, &QPushButton::clicked, this, &HistoryCard::list_btnDown2_actionPerformed);
    connect(down3, &QPushButton::clicked, this, &HistoryCard::list_btn_Down3_actionPerformed);
    connect(del2, &QPushButton::clicked, this, &HistoryCard::list_btnDel2_actionPerformed);
    connect(del3, &QPushButton::clicked, this, &HistoryCard::list_btn_Del3_actionPerformed);
}

QWidget *HistoryCard::addPage(const QString &name, const QString &tabTitle, const QString &titleName,
                              const QString &titleImage, CheckableTableModel *model, const QString &tableName,
                              const QList<int> &widths)
{
    // The page is built without a parent; addTab gives it the tab widget as parent.
    auto *page = new CardPanel(QStringLiteral("qv_mainbg.gif"));
    page->setObjectName(name);

    QLabel *title = imageLabel(titleImage, tabTitle, page);
    title->setObjectName(titleName);
    title->setGeometry(6, 6, 160, 18);

    QTableView *table = listTable(tableName, model, page);
    setTableFont(table, 12);
    // The columns keep their set widths and the table scrolls sideways instead of stretching the
    // last column.
    table->horizontalHeader()->setStretchLastSection(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette colours = table->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, kDarkGrey);
    table->setPalette(colours);
    setBlackGrid(table);
    for (int column = 0; column < widths.size(); ++column) {
        table->setColumnWidth(column, widths.at(column));
    }
    TextFit::fitColumns(table);
    table->setGeometry(6, 28, 317, 212);

    m_tabs->addTab(page, tabTitle);
    return page;
}

ImageButton *HistoryCard::pageButton(QWidget *page, const QString &name, const QString &image, const QString &pressed,
                                     const QString &text, int x)
{
    auto *button = new ImageButton(image, pressed, text, page);
    button->setObjectName(name);
    button->setGeometry(x, kButtonY, 60, 22);
    return button;
}

void HistoryCard::reload(bool withMemberList)
{
    // The reservation and sent lists are always re-read; the member list only on request.
    m_myModel->getTableData();
    m_myModel2->getTableData2();
    if (withMemberList) {
        m_myModel3->get_AddrData();
    }
}

void HistoryCard::exportList(HistoryListModel &model, const QString &fileName)
{
    // The file holds the whole list, also the rows the view has not read yet.
    model.fetchAll();
    const QString folder = Settings::exportPath();
    // The absolute path is what the trace line and the opened URL report.
    const QString path = QFileInfo(QDir(folder).filePath(fileName)).absoluteFilePath();
    // Written whole or not at all, so an earlier export is never left half replaced.
    QSaveFile file(path);
    // Each step runs only if the one before it succeeded. A QSaveFile that is not committed throws
    // away its temporary file, so a failure leaves any earlier export untouched.
    const bool written = QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) &&
                         file.write(exportBytes(exportText(model), path)) >= 0 && file.commit();
    if (!written) {
        MessageBoxes::warning(this, QStringLiteral("파일을 저장할 수 없습니다."));
        return;
    }
    // Without a handler the subscriber still learns where the file went.
    ProgramLauncher::openOrTell(this, QUrl::fromLocalFile(path), QStringLiteral("파일이 저장되었습니다."));
}

void HistoryCard::list_btnDown_actionPerformed()
{
    // Fixed names, so each export replaces the previous file of the same list.
    exportList(*m_myModel, QStringLiteral("a_Corvella.txt"));
}

void HistoryCard::list_btnDown2_actionPerformed()
{
    exportList(*m_myModel2, QStringLiteral("b_Corvella.txt"));
}

void HistoryCard::list_btn_Down3_actionPerformed()
{
    exportList(*m_myModel3, QStringLiteral("c_Corvella.txt"));
}

void HistoryCard::list_btnDel2_actionPerformed()
{
    // The model deletes the ticked rows and re-reads the list itself.
    m_myModel2->delTableModel2();
}

void HistoryCard::list_btn_Del3_actionPerformed()
{
    // False once the gateway fails for a row.
    const bool reached = m_myModel3->del_AddrData();
    // Emitted even after a failure, since rows before the failing one may already be gone.
    emit addressBookReloadRequested();
    if (!reached) {
        MessageBoxes::serverUnreachable(this);
    }
}
