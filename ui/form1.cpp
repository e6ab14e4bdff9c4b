#include "form1.h"

#include "accessibility/accessibility_factory.h"
#include "accessibility/announcer.h"
#include "calculate_aim.h"
#include "caption_fitting.h"
#include "digit_warning.h"
#include "form1_layout.h"
#include "key_probe.h"
#include "picture_pixels.h"
#include "result_label.h"
#include "velarin_version.h"
#include "window_controls.h"
#include "window_keepers.h"
#include "window_words.h"

#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTranslator>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace
{

// The characters of keys that edit rather than type, which still get the
// digit warning: Backspace, Enter and Escape.
constexpr char16_t warnedEditingKeys[] = {u'\b', u'\r', u'\x1b'};

// The field a failed press is about: the one whose text is no number, or the
// required reach of zero. The number fields stand in the order of AimInput.
std::optional<AimInput> failedInput(const AimOutcome &outcome)
{
    if (outcome.notANumber)
        return outcome.notANumber;
    if (outcome.failure == AimFailure::DivisionByZero)
        return AimInput::Reach;
    return std::nullopt;
}
static_assert(std::size(fieldRows) == 3 &&
              fieldRows[int(AimInput::Distance)].value == &controlRow("Text1") &&
              fieldRows[int(AimInput::Height)].value == &controlRow("Text2") &&
              fieldRows[int(AimInput::Reach)].value == &controlRow("Text3"));

} // namespace

Form1::Form1(QWidget *parent) : QWidget(parent)
{
    installAccessibilityFactory();

    setWindowTitle(QStringLiteral("Velarin V" VELARIN_VERSION));
    // No maximise button, since the layout fixes the size. On X11 Qt passes this
    // on in the Motif hints, which openbox ignores (it offers no maximise for a
    // fixed size anyway); Qt's Wayland title bars ignore it (docs/measurements.md).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    new SizeKeeper(this);

    Picture1 = place<QLabel>(controlRow("Picture1"));
    Label2 = place<CaptionLabel>(controlRow("Label2"));
    Text2 = place<NumberField>(controlRow("Text2"));
    Label9 = place<CaptionLabel>(controlRow("Label9"));
    methods = new OptionGroup(this);
    methods->setObjectName(QStringLiteral("methods"));
    methods->setAccessibleName(word(words::methods));
    Option1 = place<QRadioButton>(controlRow("Option1"), methods);
    Option2 = place<QRadioButton>(controlRow("Option2"), methods);
    Label19 = place<CaptionLabel>(controlRow("Label19"));
    Text3 = place<NumberField>(controlRow("Text3"));
    Label15 = place<CaptionLabel>(controlRow("Label15"));
    Label11 = place<StatusLine>(controlRow("Label11"));
    Command1 = place<QPushButton>(controlRow("Command1"));
    Label1 = place<CaptionLabel>(controlRow("Label1"));
    Text1 = place<NumberField>(controlRow("Text1"));
    Label7 = place<CaptionLabel>(controlRow("Label7"));
    Label4 = place<CaptionLabel>(controlRow("Label4"));
    Label6 = place<ResultLabel>(controlRow("Label6"));
    Label10 = place<CaptionLabel>(controlRow("Label10"));
    Label3 = place<CaptionLabel>(controlRow("Label3"));
    Label5 = place<ResultLabel>(controlRow("Label5"));
    Label8 = place<CaptionLabel>(controlRow("Label8"));
    Label16 = place<CaptionLabel>(controlRow("Label16"));
    Label17 = place<ResultLabel>(controlRow("Label17"));
    Label18 = place<CaptionLabel>(controlRow("Label18"));
    Label12 = place<CaptionLabel>(controlRow("Label12"));
    Label13 = place<CaptionLabel>(controlRow("Label13"));
    Label14 = place<CaptionLabel>(controlRow("Label14"));
    announcer = new Announcer(this);
    announcer->setObjectName(QStringLiteral("announcer"));

    Picture1->setBackgroundRole(QPalette::Base);
    Picture1->setAutoFillBackground(true);
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop); // the car at the box's corner
    Picture1->setAccessibleName(word(words::pictureName));
    Picture1->setAccessibleDescription(word(words::pictureDescription));

    // Keyboard order of the controls that take the focus; labels never do.
    // Text3 is skipped while hidden.
    QWidget *const tabOrder[] = {Text1, Text2, Command1, Text3, Option1, Option2};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Screen readers name each field by its caption. A result's caption is
    // the label it is the buddy of, which screen readers take for its label
    // (AT-SPI's labelled-by): they read the caption, then the result's value.
    // Each field's characters pass the digit check.
    for (const CaptionedRow &row : fieldRows) {
        QWidget *field = control(*row.value);
        field->setAccessibleName(QString::fromUtf8(row.caption->text));
        field->setAccessibleDescription(word(words::unitPrefix) + word(words::unit));
        field->installEventFilter(this);
    }
    for (const CaptionedRow &row : resultRows)
        static_cast<QLabel *>(control(*row.caption))->setBuddy(control(*row.value));
    Command1->installEventFilter(this); // Return and keypad Enter press it

    Option1->setChecked(true);
    connect(Command1, &QPushButton::clicked, this, &Form1::onCommand1Clicked);
    connect(Option2, &QRadioButton::toggled, this, &Form1::onOption2Toggled);

    keyProbe = std::make_unique<KeyProbe>();
    fitToFont();
    Text1->setFocus();
}

Form1::~Form1() = default;

template <typename T> T *Form1::place(const ControlRow &row, QWidget *parent)
{
    auto *control = new T(parent ? parent : this);
    control->setObjectName(QLatin1StringView(row.name));
    if constexpr (std::is_base_of_v<QLineEdit, T>) {
        // No length limit: QLineEdit stops at 32767 characters otherwise.
        control->setMaxLength(std::numeric_limits<int>::max());
    } else if constexpr (!std::is_same_v<T, ResultLabel>) { // a result starts empty
        control->setText(QString::fromUtf8(row.text));
    }
    if constexpr (std::is_base_of_v<CaptionLabel, T>)
        control->setWordWrap(row.flags & Wraps);
    if (row.flags & RedText) {
        QPalette palette = control->palette();
        palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
        control->setPalette(palette);
    }
    if (row.flags & HiddenAtStart)
        control->hide();
    placed.append({control, &row});
    return control;
}

QWidget *Form1::control(const ControlRow &row) const
{
    for (const Placed &p : placed)
        if (p.row == &row)
            return p.control;
    Q_UNREACHABLE();
    return nullptr;
}

int Form1::px(int twips) const
{
    return qRound(twips * scale);
}

QRect Form1::pixelBox(const ControlRow &row) const
{
    return QRect(px(row.box.left), px(row.box.top), px(row.box.width), px(row.box.height));
}

// Finds the scale at which every caption fits in the current font, then
// places every control and the car picture at it. Until the window has been
// painted, the texts it does not show at start (the status line's, the
// required-reach row's) are left out: loading their glyphs would delay the
// first paint, and they never need more room than the captions shown beside
// them. Once it has been painted they are measured too (hiddenTextsMeasured),
// and the window grows if one of them does need more.
void Form1::fitToFont()
{
    CaptionMeasures measured;
    QList<CaptionNeed> needs;
    for (const Placed &p : placed)
        if (hiddenTextsMeasured || !showsHiddenText(*p.row))
            needs.append(captionNeed(p.control, *p.row, measured));
    scale = layoutScale(needs);

    // The group of the options spans their boxes; they stand at their own
    // places in the window, measured from the group's corner.
    QRect methodsBox;
    for (const auto &[control, row] : placed)
        if (control->parentWidget() == methods)
            methodsBox |= pixelBox(*row);
    methods->setGeometry(methodsBox);
    for (const auto &[control, row] : placed)
        control->setGeometry(
            pixelBox(*row).translated(-control->parentWidget()->mapTo(this, QPoint())));
    showCarPicture();
    setFixedSize(px(clientWidth), px(clientHeight));
    update();
}

// Whether a control's captions are no part of the window at start: the status
// line, empty until a press, and the required-reach row, hidden until chosen.
bool Form1::showsHiddenText(const ControlRow &row)
{
    return &row == &statusRow || (row.flags & HiddenAtStart);
}

// After the first paint: the texts left out of the first search are measured
// now, and the window takes a larger scale only if one of them needs it.
void Form1::fitHiddenTexts()
{
    hiddenTextsMeasured = true;
    CaptionMeasures measured;
    QList<CaptionNeed> needs;
    for (const Placed &p : placed)
        if (showsHiddenText(*p.row))
            needs.append(captionNeed(p.control, *p.row, measured));
    if (layoutScale(needs) > scale)
        fitToFont();
}

// The car at the window's scale and the screen's pixel density, scaled down
// from the smallest picture at least as large, so the height arrow meets the
// headlamp at every font.
void Form1::showCarPicture()
{
    const qreal ratio = devicePixelRatioF();
    carRatio = ratio;
    const QSize size = (QSizeF(carPicture) * (scale * twipsPerPixel * ratio)).toSize();
    const PicturePixels *source =
        std::find_if(std::begin(carPictures), std::end(carPictures) - 1,
                     [&](const PicturePixels &p) { return p.width >= size.width(); });
    QImage car = pictureImage(*source);
    if (car.size() != size) // the design's proportions, to the pixel
        car = car.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(car);
    releasePicturePages(); // the pixmap has its own copy
    pixmap.setDevicePixelRatio(ratio);
    Picture1->setPixmap(pixmap);
}

// Moved to a screen of another pixel density (or the screen's own changed):
// the car is drawn anew for it, as it is for a new font.
bool Form1::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    bool screenChange = event->type() == QEvent::ScreenChangeInternal;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    screenChange = screenChange || event->type() == QEvent::DevicePixelRatioChange;
#endif
    if (screenChange && !placed.isEmpty() && devicePixelRatioF() != carRatio)
        showCarPicture();
    return handled;
}

void Form1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The desktop's font changed: the captions need another scale.
    if (event->type() == QEvent::FontChange && !placed.isEmpty())
        fitToFont();
}

void Form1::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (const LineRow &line : lineRows) {
        const int width = std::max(1, qRound(line.widthPixels * scale * twipsPerPixel));
        // The wall and the ground keep the system's highlight colour while the
        // window is inactive (the box is up, another program has the focus):
        // on Windows the inactive group's highlight is the window's background.
        const QColor colour = palette().color(QPalette::Active, line.colour);
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap));
        painter.drawLine(px(line.x1), px(line.y1), px(line.x2), px(line.y2));
    }
    if (!painted) { // after this paint has reached the screen
        painted = true;
        QMetaObject::invokeMethod(this, &Form1::setIcons, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, &Form1::fitHiddenTexts, Qt::QueuedConnection);
    }
}

// The window's icons, for the title bar and the task list. Set once the
// window has been painted: they are no part of the window's own pixels, and
// decoding them first would delay its first paint.
void Form1::setIcons()
{
    QIcon icon;
    for (const PicturePixels &picture : iconPictures)
        icon.addPixmap(QPixmap::fromImage(pictureImage(picture)));
    releasePicturePages(); // the pixmaps have their own copies
    setWindowIcon(icon);
}

void Form1::onCommand1Clicked()
{
    const AimMethod method =
        Option1->isChecked() ? AimMethod::StandardSlope : AimMethod::RequiredReach;
    const AimFields fields{Text1->text(), Text2->text(), Text3->text(), method};
    const AimOutcome outcome = calculateAim(fields);
    Label11->setText(outcome.failure ? failureStatus(outcome, fields) : outcome.status);
    // The field the failure is about carries it; the others carry none.
    const std::optional<AimInput> failedOn = failedInput(outcome);
    for (std::size_t i = 0; i < std::size(fieldRows); ++i)
        static_cast<NumberField *>(control(*fieldRows[i].value))
            ->setFailure(failedOn && std::size_t(*failedOn) == i ? Label11->text() : QString());
    // A computed result may be shown in fewer digits, rounded from its exact
    // number; a text as typed is shown as typed.
    if (outcome.highBeamText)
        Label5->showTyped(*outcome.highBeamText);
    if (outcome.lowBeamHeightText)
        Label6->showNumber(*outcome.lowBeamHeightText, *outcome.lowBeamHeight);
    if (outcome.lowBeamReachText) {
        if (outcome.lowBeamReach)
            Label17->showNumber(*outcome.lowBeamReachText, *outcome.lowBeamReach);
        else
            Label17->showTyped(*outcome.lowBeamReachText);
    }

    // Screen readers hear the status when there is one, else the three results.
    QString message = Label11->text();
    if (message.isEmpty()) {
        QStringList spoken;
        for (const CaptionedRow &row : resultRows)
            spoken << QString::fromUtf8(row.caption->text) + u' ' +
                          static_cast<const ResultLabel *>(control(*row.value))->spokenText() +
                          u' ' + word(words::unit);
        message = spoken.join(word(words::resultSeparator));
    }
    announcer->announce(message);
}

// The reach row shows while the required-reach method is chosen, however it
// was chosen; hiding it keeps what Text3 holds.
void Form1::onOption2Toggled(bool checked)
{
    QWidget *const reachRow[] = {Label19, Text3, Label15};
    for (QWidget *control : reachRow)
        control->setVisible(checked);
    announcer->announce(word(checked ? words::rowShown : words::rowHidden) + Label19->text());
}

void Form1::checkDigitKey(qint16 code)
{
    if (code >= '0' && code <= '9')
        return;
    DigitWarning(this).warn();
}

// Each character typed into a number field passes the digit check before the
// field applies it: a key's text, a composed character, an input method's
// committed text. Text still being composed and pasted text pass unchecked.
bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // A focused button in a plain window ignores Return and Enter; Space alone
    // would press it.
    if (watched == Command1) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<const QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Command1->click();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    const auto *field = static_cast<const QLineEdit *>(watched);
    QString typed;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        const QString text = key->text();
        if (text.size() == 1 && std::ranges::count(warnedEditingKeys, text.at(0).unicode()))
            typed = text;
        else
            typed = keyProbe->typedText(field, key);
    } else if (event->type() == QEvent::InputMethod) {
        // A field without a length limit takes the whole commit.
        typed = static_cast<const QInputMethodEvent *>(event)->commitString();
    }
    for (qsizetype i = 0; i < typed.size(); ++i) {
        checkDigitKey(qint16(typed.at(i).unicode()));
        if (typed.at(i).isHighSurrogate() && i + 1 < typed.size() &&
            typed.at(i + 1).isLowSurrogate())
            ++i; // one warning for a character beyond the 16-bit range
    }
    return QWidget::eventFilter(watched, event);
}

void installChineseQtTexts()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
