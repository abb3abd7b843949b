/*
 * Shows the program's boxes as modal Qt message boxes. show maps the program's icon to Qt's, beeps
 * first when asked, and blocks until OK is pressed; ask blocks on a Yes/No question.
 */
#include "widgetboxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QMessageBox::Icon toQt(MessageBoxes::Icon icon)
{
    switch (icon) {
    case MessageBoxes::Icon::Information:
        return QMessageBox::Information;
    case MessageBoxes::Icon::Warning:
        return QMessageBox::Warning;
    case MessageBoxes::Icon::Question:
        return QMessageBox::Question;
    case MessageBoxes::Icon::None:
        break;
    }
    // Icon::None, and any value the switch does not list, gives a box without an icon.
    return QMessageBox::NoIcon;
}

} // namespace

void WidgetBoxes::show(QWidget *parent, const QString &caption, const QString &text, Icon icon, bool beep)
{
    if (beep) {
        QApplication::beep();
    }
    QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok, parent);
    box.exec();
}

bool WidgetBoxes::ask(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    // No is the default, so Enter declines; any result but Yes counts as no, including closing the
    // box.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
