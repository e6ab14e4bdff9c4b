// The least a Chinese Qt Widgets window costs: one window holding one label
// with a Chinese caption, built with the same compiler flags and Qt as
// velarin. The start-up benchmark measures velarin against it.
//
//   velarin-baseline [WIDTH HEIGHT]
//
// The window has a fixed client size, as velarin's has: WIDTH x HEIGHT pixels,
// by default velarin's size at its design font (490 x 296). The benchmark
// passes the size velarin's window had on the same display and font, so that
// both programs fill the same area.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    QSize size(490, 296);
    if (arguments.size() == 3)
        size = QSize(arguments.at(1).toInt(), arguments.at(2).toInt());

    QWidget window;
    window.setWindowTitle(QStringLiteral("Velarin baseline"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("车子离墙距离"), &window));
    window.setFixedSize(size);
    window.show();
    return app.exec();
}
