// The bare baseline of the start-up bench: a Qt Widgets window of the sign-in
// window's size, nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(178, 271);
    window.show();
    return QApplication::exec();
}
