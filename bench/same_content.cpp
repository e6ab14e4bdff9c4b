// Velarin's window content without velarin's logic: the same 26 controls with
// the same captions at the same places, the diagram lines and the car, in
// plain Qt widgets, built from the window's own layout tables and the car's
// compiled pixels, drawn as the window draws it (the same size, scaling and
// device pixel ratio); but no caption measuring or scale search, no result
// labels, no key checks, no accessibility or translations. The start-up
// benchmark measures velarin against it, beside the one-caption baseline.
//
//   velarin-same-content [WIDTH HEIGHT]
//
// WIDTH x HEIGHT is the client size velarin's window had on the same display
// and font (by default its design size, 490 x 296); the twips are scaled to
// pixels by WIDTH / 7350, as velarin scales them.

#include "form1_layout.h"
#include "picture_pixels.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>

namespace
{

class Window : public QWidget
{
public:
    explicit Window(double pixelsPerTwip) : scale(pixelsPerTwip)
    {
        for (const ControlRow &row : controlRows) {
            const QString text = QString::fromUtf8(row.text);
            QWidget *control = nullptr;
            switch (row.kind) {
            case Kind::Picture:
            case Kind::Label: {
                auto *label = new QLabel(text, this);
                label->setTextFormat(Qt::PlainText);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setWordWrap(row.kind == Kind::Label &&
                                   std::string_view(row.name) != "Label11");
                control = label;
                break;
            }
            case Kind::Field:
                control = new QLineEdit(this);
                break;
            case Kind::Option:
                control = new QRadioButton(text, this);
                break;
            case Kind::Button:
                control = new QPushButton(text, this);
                break;
            }
            if (row.kind == Kind::Picture) {
                control->setBackgroundRole(QPalette::Base);
                control->setAutoFillBackground(true);
                picture = static_cast<QLabel *>(control);
            }
            if (row.flags & RedText) {
                QPalette palette = control->palette();
                palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
                control->setPalette(palette);
            }
            if (row.flags & HiddenAtStart)
                control->hide();
            control->setGeometry(px(row.box.left), px(row.box.top), px(row.box.width),
                                 px(row.box.height));
            if (std::string_view(row.name) == "Option1")
                static_cast<QRadioButton *>(control)->setChecked(true);
            if (std::string_view(row.name) == "Text1")
                control->setFocus();
        }
        showCar();
        setFixedSize(px(clientWidth), px(clientHeight));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (const LineRow &line : lineRows) {
            const int width = std::max(1, qRound(line.widthPixels * scale * twipsPerPixel));
            painter.setPen(QPen(palette().color(line.colour), width, Qt::SolidLine, Qt::SquareCap));
            painter.drawLine(px(line.x1), px(line.y1), px(line.x2), px(line.y2));
        }
    }

private:
    int px(int twips) const { return qRound(twips * scale); }

    // The car as velarin shows it: its compiled pixels at the window's scale
    // and the screen's pixel density, scaled down from the smallest picture
    // at least as large.
    void showCar()
    {
        const qreal ratio = devicePixelRatioF();
        const QSize size = (QSizeF(carPicture) * (scale * twipsPerPixel * ratio)).toSize();
        const PicturePixels *source =
            std::find_if(std::begin(carPictures), std::end(carPictures) - 1,
                         [&](const PicturePixels &p) { return p.width >= size.width(); });
        QImage car = pictureImage(*source);
        if (car.size() != size)
            car = car.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPixmap pixmap = QPixmap::fromImage(car);
        releasePicturePages();
        pixmap.setDevicePixelRatio(ratio);
        picture->setPixmap(pixmap);
    }

    double scale; // pixels per twip
    QLabel *picture = nullptr;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    int width = 490;
    if (arguments.size() == 3)
        width = arguments.at(1).toInt();

    Window window(double(width) / clientWidth);
    window.setWindowTitle(QStringLiteral("Velarin same-content baseline"));
    window.show();
    return app.exec();
}
