#include "login_form.h"
#include "widgetboxes.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvella"));
    WidgetBoxes boxes;
    MessageBoxes::setInstance(&boxes);

    auto *login = new Login_Form;
    login->show();
    return QApplication::exec();
}
