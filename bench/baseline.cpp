// The least a Chinese Qt Widgets window costs: one window holding one label
// with a Chinese caption, built with the same compiler flags and Qt as
// velarin. The start-up benchmark measures velarin against it.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Velarin baseline"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("车子离墙距离"), &window));
    window.show();
    return app.exec();
}
