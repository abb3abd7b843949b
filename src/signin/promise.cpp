/*
 * Lays out the terms dialog: a title image, the terms text read from the program's resources into
 * a read-only, wrapping text area, and two buttons. One click ends the dialog as accepted, the
 * other as rejected, and the caller acts on that result.
 */
#include "promise.h"

#include "imagebutton.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>

Promise::Promise() : AccountDialog(QStringLiteral("Corvella 약관"), QSize(347, 343), 0, 0)
{
    setObjectName(QStringLiteral("Promise"));
    setModal(true);
    setFixedPlace(QPoint(380, 220));

    QLabel *title = imageLabel(QStringLiteral("qv_use_tl01.gif"), QStringLiteral("Corvella 이용약관"), this);
    title->setGeometry(0, 0, 347, 50);

    m_terms = new QPlainTextEdit(termsText(), this);
    m_terms->setObjectName(QStringLiteral("JTextArea1"));
    m_terms->setReadOnly(true);
    // Wrapped at the window's width, so no line needs scrolling sideways.
    m_terms->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_terms->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_terms->setGeometry(8, 56, 331, 246);

    JButton1 = new ImageButton(QStringLiteral("qv_mem_use_but01.gif"), QStringLiteral("qv_mem_use_but01a.gif"),
                               QStringLiteral("동의"), this);
    JButton1->setObjectName(QStringLiteral("JButton1"));
    JButton1->setGeometry(223, 312, 56, 22);
    JButton2 = new ImageButton(QStringLiteral("qv_mem_pop01_but04.gif"), QStringLiteral("qv_mem_pop01_but04a.gif"),
                               QStringLiteral("동의안함"), this);
    JButton2->setObjectName(QStringLiteral("JButton2"));
    JButton2->setGeometry(283, 312, 56, 22);

    connect(JButton1, &QPushButton::clicked, this, &Promise::JButton1_actionPerformed);
    connect(JButton2, &QPushButton::clicked, this, &Promise::JButton2_actionPerformed);
}

QString Promise::termsText()
{
    QFile file(QStringLiteral(":/corvella/terms.txt"));
    // When the resource cannot be opened the text area simply starts empty and no error is shown.
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    // The resource bytes are read as UTF-8.
    return QString::fromUtf8(file.readAll());
}

void Promise::JButton1_actionPerformed()
{
    accept();
}

void Promise::JButton2_actionPerformed()
{
    reject();
}
