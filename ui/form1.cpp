#include "form1.h"

#include "calculate_aim.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <climits>
#include <limits>

namespace
{

enum class Kind { Picture, Label, Field, Option, Button };

struct ControlRow {
    const char *name;
    Kind kind;
    const char *text; // caption at start, UTF-8; empty for none
    int left;         // twips from the client area's left edge
    int top;          // twips from its top edge
    int width;        // twips
    int height;       // twips
    bool red;         // pure red text
    bool hidden;      // hidden at start
};

// The controls at their design positions, in twips (15 twips = 1 pixel at the design font).
static constexpr ControlRow controls[] = {
    {"Picture1", Kind::Picture, "", 0, 480, 2295, 855, false, false},
    {"Label2", Kind::Label, "车灯离地高度", 1560, 120, 1215, 255, false, false},
    {"Text2", Kind::Field, "", 2760, 0, 975, 375, false, false},
    {"Label9", Kind::Label, "CM", 3840, 120, 255, 255, false, false},
    {"Option1", Kind::Option, "按车灯标准高度计算", 4560, 0, 2175, 255, false, false},
    {"Option2", Kind::Option, "近光作标准距离计算", 4560, 240, 2175, 255, false, false},
    {"Label19", Kind::Label, "需要的照射距离", 2760, 840, 1335, 255, false, true},
    {"Text3", Kind::Field, "", 4200, 720, 975, 375, false, true},
    {"Label15", Kind::Label, "CM", 5280, 840, 255, 255, false, true},
    {"Label11", Kind::Label, "", 120, 1440, 1335, 255, true, false},
    {"Command1", Kind::Button, "计算结果", 120, 2040, 2415, 495, false, false},
    {"Label1", Kind::Label, "车子离墙距离", 3960, 2160, 1095, 255, false, false},
    {"Text1", Kind::Field, "", 5160, 2040, 975, 375, false, false},
    {"Label7", Kind::Label, "CM", 6240, 2160, 255, 255, false, false},
    {"Label4", Kind::Label, "近光应调离地高度", 120, 2640, 1815, 255, false, false},
    {"Label6", Kind::Label, "", 2160, 2640, 735, 255, false, false},
    {"Label10", Kind::Label, "CM", 3120, 2640, 255, 255, false, false},
    {"Label3", Kind::Label, "远光应调离地高度", 120, 3120, 1815, 255, false, false},
    {"Label5", Kind::Label, "", 2160, 3120, 735, 255, false, false},
    {"Label8", Kind::Label, "CM", 3120, 3120, 255, 255, false, false},
    {"Label16", Kind::Label, "近光实际照射距离", 120, 3600, 1815, 255, false, false},
    {"Label17", Kind::Label, "", 2160, 3600, 735, 255, false, false},
    {"Label18", Kind::Label, "CM", 3120, 3600, 255, 255, false, false},
    {"Label12", Kind::Label,
     "Velarin 由 Velarin 项目出品，按 MIT 许可证免费使用、复制和分发，不附带任何担保。", 3840, 2520,
     2895, 735, false, false},
    {"Label13", Kind::Label, "Velarin 项目是一个开源小工具，帮助车主在墙前自行调校大灯。", 3840,
     3360, 3015, 615, true, false},
    {"Label14", Kind::Label, "意见反馈：项目问题跟踪器", 3840, 4080, 2895, 255, true, false},
};

// Twips per pixel at the design font (CJK characters 12 px wide, 9 pt at 96 dpi).
constexpr double twipsPerPixel = 15;

// The design height of a label holding one line of caption, in twips.
constexpr int oneLine = 255;

// The client area, in twips.
constexpr int clientWidth = 7350;
constexpr int clientHeight = 4440;

struct LineRow {
    const char *name;
    int x1, y1, x2, y2;         // end points, twips
    QPalette::ColorRole colour; // system colour of the stroke
    int widthPixels;            // stroke width at the design font, centred on the path
};

// The diagram, drawn beneath the controls: ground, wall, distance and height arrows.
static constexpr LineRow lines[] = {
    {"Line8", 7080, 1920, 0, 1920, QPalette::Highlight, 5},
    {"Line2", 7080, 0, 7080, 1920, QPalette::Highlight, 10},
    {"Line14", 6960, 1680, 2400, 1680, QPalette::WindowText, 1},
    {"Line3", 2400, 1680, 2520, 1560, QPalette::WindowText, 1},
    {"Line13", 2400, 1680, 2520, 1800, QPalette::WindowText, 1},
    {"Line15", 6840, 1560, 6960, 1680, QPalette::WindowText, 1},
    {"Line16", 6840, 1800, 6960, 1680, QPalette::WindowText, 1},
    {"Line10", 2400, 1320, 2400, 960, QPalette::WindowText, 1},
    {"Line1", 2400, 960, 2280, 1080, QPalette::WindowText, 1},
    {"Line9", 2520, 1080, 2400, 960, QPalette::WindowText, 1},
    {"Line12", 2280, 1200, 2400, 1320, QPalette::WindowText, 1},
    {"Line11", 2520, 1200, 2400, 1320, QPalette::WindowText, 1},
};

// Keyboard order of the controls that take the focus; labels never do (and
// QWidget::setTabOrder ignores widgets without a focus policy). Text3 is
// skipped while hidden.
static constexpr const char *tabOrder[] = {"Text1", "Text2",   "Command1",
                                           "Text3", "Option1", "Option2"};

// The row that only the required-reach method shows.
static constexpr const char *reachRow[] = {"Label19", "Text3", "Label15"};

struct NamedBy {
    const char *control;
    const char *caption; // the label whose caption names it
    bool result;         // a result label: selectable, named with its unit
};

// How screen readers name the fields and the results.
static constexpr NamedBy namedBy[] = {
    {"Text1", "Label1", false}, {"Text2", "Label2", false}, {"Text3", "Label19", false},
    {"Label6", "Label4", true}, {"Label5", "Label3", true}, {"Label17", "Label16", true},
};

struct FailureWords {
    AimFailure failure;
    const char *text; // at most 7 Chinese characters: one line of the status line
};

// What the status line says when a computation fails.
static constexpr FailureWords failureWords[] = {
    {AimFailure::NotANumber, "请输入有效数值"},
    {AimFailure::DivisionByZero, "照射距离为零"},
    {AimFailure::BeyondDoubleRange, "结果超出范围"},
};

constexpr QSize carPicture(149, 52); // pixels at the design font

QString failureText(AimFailure failure)
{
    for (const FailureWords &words : failureWords)
        if (words.failure == failure)
            return QString::fromUtf8(words.text);
    return {};
}

// Every text a label may show that must stand inside it at start or later.
QStringList textsOf(const ControlRow &row)
{
    if (qstrcmp(row.name, "Label11") == 0) {
        QStringList texts{calculateAim({}).status};
        for (const FailureWords &words : failureWords)
            texts << QString::fromUtf8(words.text);
        return texts;
    }
    if (*row.text == '\0')
        return {};
    return {QString::fromUtf8(row.text)};
}

QWidget *createControl(const ControlRow &row, QWidget *parent)
{
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
    case Kind::Picture: {
        auto *picture = new QLabel(parent);
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        picture->setBackgroundRole(QPalette::Base);
        picture->setAutoFillBackground(true);
        return picture;
    }
    case Kind::Label: {
        auto *label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case Kind::Field: {
        auto *field = new QLineEdit(parent);
        field->setMaxLength(std::numeric_limits<int>::max()); // QLineEdit stops at 32767 otherwise
        return field;
    }
    case Kind::Option:
        return new QRadioButton(text, parent);
    case Kind::Button: {
        auto *button = new QPushButton(text, parent);
        // Enter in a field must never press it.
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    }
    }
    return nullptr;
}

} // namespace

Form1::Form1(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Velarin V1.1"));
    QIcon icon;
    for (const char *file : {":/icon-16.png", ":/icon-32.png", ":/icon-64.png"})
        icon.addFile(QString::fromLatin1(file));
    setWindowIcon(icon);

    for (const ControlRow &row : controls) {
        QWidget *widget = createControl(row, this);
        widget->setObjectName(QString::fromLatin1(row.name));
        if (row.red) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
            widget->setPalette(palette);
        }
        if (row.hidden)
            widget->hide();
        if (row.kind == Kind::Field)
            widget->installEventFilter(this);
    }
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(control<QWidget>(tabOrder[i - 1]), control<QWidget>(tabOrder[i]));

    for (const NamedBy &named : namedBy) {
        QWidget *widget = control<QWidget>(named.control);
        const QString caption = control<QLabel>(named.caption)->text();
        if (named.result) {
            widget->setAccessibleName(caption + QStringLiteral("（厘米）"));
            // Selectable for copying (the context menu's Copy), yet it never
            // takes the focus, as no label does.
            control<QLabel>(named.control)->setTextInteractionFlags(Qt::TextSelectableByMouse);
            widget->setFocusPolicy(Qt::NoFocus);
        } else {
            widget->setAccessibleName(caption);
            widget->setAccessibleDescription(QStringLiteral("单位：厘米"));
        }
    }
    QWidget *picture = control<QWidget>("Picture1");
    picture->setAccessibleName(QStringLiteral("示意图"));
    picture->setAccessibleDescription(QStringLiteral(
        "一辆红色两厢车停在地面上，车头朝右对着墙，车灯离地高度和车子离墙距离用箭头标出"));

    control<QRadioButton>("Option1")->setChecked(true);
    connect(control<QPushButton>("Command1"), &QPushButton::clicked, this,
            &Form1::onCommand1Clicked);
    connect(control<QRadioButton>("Option1"), &QRadioButton::clicked, this,
            &Form1::onOption1Clicked);
    connect(control<QRadioButton>("Option2"), &QRadioButton::clicked, this,
            &Form1::onOption2Clicked);

    scale = captionScale();
    placeControls();
    control<QLineEdit>("Text1")->setFocus();
}

template <typename T> T *Form1::control(const char *name) const
{
    T *found = findChild<T *>(QLatin1StringView(name), Qt::FindDirectChildrenOnly);
    Q_ASSERT(found);
    return found;
}

int Form1::px(int twips) const
{
    return qRound(twips * scale);
}

// The smallest scale, never below the design's 1/15 pixel per twip, at which
// every caption stands inside its control in the current font. A larger
// desktop font so grows the whole window in proportion.
double Form1::captionScale() const
{
    const double designScale = 1 / twipsPerPixel;
    const auto isWrapping = [](const ControlRow &row) {
        return row.kind == Kind::Label && row.height > 2 * oneLine;
    };

    // One-line captions, the options, the button and the fields need a size
    // that grows in proportion to the scale: one pass finds the factor.
    double factor = 1;
    for (const ControlRow &row : controls) {
        const QWidget *widget = control<QWidget>(row.name);
        QSize needed;
        switch (row.kind) {
        case Kind::Label:
            if (isWrapping(row))
                break;
            for (const QString &text : textsOf(row))
                needed = needed.expandedTo(
                    widget->fontMetrics()
                        .boundingRect(QRect(0, 0, SHRT_MAX, SHRT_MAX), Qt::AlignLeft, text)
                        .size());
            break;
        case Kind::Option:
        case Kind::Button:
            needed.setWidth(widget->sizeHint().width());
            break;
        case Kind::Field:
            needed.setHeight(widget->minimumSizeHint().height());
            break;
        case Kind::Picture:
            break;
        }
        factor = std::max({factor, needed.width() / (row.width * designScale),
                           needed.height() / (row.height * designScale)});
    }

    // Wrapping captions do not grow in proportion: widen in 1% steps until
    // each fits its box, up to four times the design size.
    const auto wrapsInside = [&](const ControlRow &row) {
        const int width = qRound(row.width * designScale * factor);
        const int height = qRound(row.height * designScale * factor);
        const QRect needed = control<QWidget>(row.name)->fontMetrics().boundingRect(
            QRect(0, 0, width, SHRT_MAX), Qt::AlignLeft | Qt::TextWordWrap,
            QString::fromUtf8(row.text));
        return needed.width() <= width && needed.height() <= height;
    };
    for (const ControlRow &row : controls)
        while (isWrapping(row) && factor < 4 && !wrapsInside(row))
            factor *= 1.01;
    return designScale * std::min(factor, 4.0);
}

void Form1::placeControls()
{
    for (const ControlRow &row : controls)
        control<QWidget>(row.name)->setGeometry(px(row.left), px(row.top), px(row.width),
                                                px(row.height));

    // The car keeps its proportion to the box around it; QIcon picks the @2x
    // picture on high-density screens.
    const QIcon car(QStringLiteral(":/car.png"));
    control<QLabel>("Picture1")->setPixmap(car.pixmap(carPicture * (scale * twipsPerPixel)));

    setFixedSize(px(clientWidth), px(clientHeight));
}

void Form1::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (const LineRow &line : lines) {
        const int width = std::max(1, qRound(line.widthPixels * scale * twipsPerPixel));
        painter.setPen(QPen(palette().color(line.colour), width, Qt::SolidLine, Qt::SquareCap));
        painter.drawLine(px(line.x1), px(line.y1), px(line.x2), px(line.y2));
    }
}

void Form1::onCommand1Clicked()
{
    const AimOutcome outcome = calculateAim({
        control<QLineEdit>("Text1")->text(),
        control<QLineEdit>("Text2")->text(),
        control<QLineEdit>("Text3")->text(),
        control<QRadioButton>("Option1")->isChecked() ? AimMethod::StandardSlope
                                                      : AimMethod::RequiredReach,
    });
    QLabel *status = control<QLabel>("Label11");
    status->setText(outcome.status);
    if (outcome.highBeamText)
        control<QLabel>("Label5")->setText(*outcome.highBeamText);
    if (outcome.lowBeamHeightText)
        control<QLabel>("Label6")->setText(*outcome.lowBeamHeightText);
    if (outcome.lowBeamReachText)
        control<QLabel>("Label17")->setText(*outcome.lowBeamReachText);
    if (outcome.failure)
        status->setText(failureText(*outcome.failure));
}

void Form1::onOption1Clicked()
{
    for (const char *name : reachRow)
        control<QWidget>(name)->hide();
}

void Form1::onOption2Clicked()
{
    for (const char *name : reachRow)
        control<QWidget>(name)->show();
}

void Form1::checkDigitKey(qint16 code)
{
    if (code >= '0' && code <= '9')
        return;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("错误"), QStringLiteral("请输入有效数值"),
                    QMessageBox::Ok, this);
    box.exec();
}

// Each character key typed into a number field passes the digit check before
// the field applies it. Focus moves and shortcuts are not characters.
bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        const bool shortcut =
            key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool focusMove = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!key->text().isEmpty() && !shortcut && !focusMove)
            checkDigitKey(qint16(key->text().at(0).unicode()));
    }
    return QWidget::eventFilter(watched, event);
}
