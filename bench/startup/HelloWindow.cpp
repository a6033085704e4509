// The reference of the start-up measurement: a Qt Widgets window with one label, nothing else.

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Hello"));
    window.resize(1100, 720);
    window.show();
    return application.exec();
}
