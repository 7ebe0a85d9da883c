// The yardstick of bench_app_startup: the least a Qt program does to show a window of the
// same size with some text in it. Its size comes as "WIDTHxHEIGHT".
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int w = 856, h = 595;
    if (argc > 1)
        std::sscanf(argv[1], "%dx%d", &w, &h);
    QWidget window;
    window.setWindowTitle(QStringLiteral("trivial"));
    window.resize(w, h);
    QLabel label(QStringLiteral("A trivial window"), &window);
    label.resize(w, h);
    window.show();
    return app.exec();
}
