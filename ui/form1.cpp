#include "form1.h"

#include "accessible_field.h"
#include "accessible_label.h"
#include "announcer.h"
#include "calculate_aim.h"
#include "form1_layout.h"
#include "picture_pixels.h"
#include "result_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTranslator>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace
{

// The characters of keys that edit rather than type, which still get the
// digit warning: Backspace, Enter and Escape.
constexpr char16_t warnedEditingKeys[] = {u'\b', u'\r', u'\x1b'};

QAccessibleInterface *accessibleWidget(const QString &className, QObject *object)
{
    // A frame, as screen readers expect of a top-level window: Qt exposes a
    // plain QWidget as a filler, which Orca does not review.
    if (className == QLatin1StringView("Form1"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    // The plain widget that holds the two options.
    if (className == QLatin1StringView("QWidget") &&
        object->objectName() == QLatin1StringView("methods"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    if (className == QLatin1StringView("ResultLabel"))
        return accessibleResultLabel(object);
    if (className == QLatin1StringView("Announcer"))
        return accessibleAnnouncer(object);
    if (className == QLatin1StringView("QLineEdit"))
        return accessibleField(object);
    // The window's own labels are read as text, as its results are, so that
    // say-all reads each caption and unit with its value.
    if (className == QLatin1StringView("QLabel") && qobject_cast<Form1 *>(object->parent()) &&
        std::any_of(std::begin(controlRows), std::end(controlRows),
                    [object](const ControlRow &row) {
                        return row.kind == Kind::Label &&
                               object->objectName() == QLatin1StringView(row.name);
                    }))
        return accessibleLabel(static_cast<QLabel *>(object));
    return nullptr;
}

// A field that lets the window try a key on it without showing it.
class KeyProbe : public QLineEdit
{
public:
    using QLineEdit::keyPressEvent;
};

// Keeps the digit check's box in front of its window, since the platform may
// take it away while the window waits blocked behind it. A box that its
// platform minimises or maximises, and the box whenever its window becomes the
// active one (a Wayland compositor may hide the box without telling the
// program, as mutter does on Super+H), is hidden and shown again: exec()
// returns, the caller runs it again, and the box maps afresh at its own size
// (on Wayland a new surface, as no request takes a minimised one back), with
// the window restored too. The box's window handle says when it is minimised:
// on Wayland Qt reports the state to it alone, not to the widget. A compositor
// that hides the box just as it maps (mutter's Super+H while the program is
// busy) may give the window the keyboard before the program has seen the box
// active, so that no activation tells of it: the box is brought back too when
// its window handle is no longer exposed while the window's still is (Qt's
// Wayland platform says so once the hidden box stops getting frame callbacks).
// That happens once per box: when the compositor has hidden the window with
// it, which the program cannot see either, the box shown anew stays hidden
// too, and comes back with the window.
class BoxKeeper : public QObject
{
public:
    BoxKeeper(QMessageBox *kept, QWidget *over) : box(kept), window(over)
    {
        box->installEventFilter(this);
        window->installEventFilter(this);
    }

    // Whether the box was hidden to be shown again since the last call.
    bool takeLost() { return std::exchange(lost, false); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == box && event->type() == QEvent::Show && !watching) {
            watching = true;
            box->windowHandle()->installEventFilter(this);
            connect(box->windowHandle(), &QWindow::windowStateChanged, this,
                    [this](Qt::WindowState state) {
                        if (state & away)
                            bringBack();
                    });
        }
        if (watched == window && event->type() == QEvent::WindowActivate)
            bringBack();
        // The box hidden here is no longer exposed either: only a box still
        // shown spends the once.
        if (watched == box->windowHandle() && event->type() == QEvent::Expose && box->isVisible() &&
            !box->windowHandle()->isExposed() && window->windowHandle()->isExposed() &&
            !std::exchange(unexposedOnce, true))
            bringBack();
        // openbox iconifies the window with the box, and may say so after the
        // box has come back.
        if (watched == window && event->type() == QEvent::WindowStateChange &&
            window->isMinimized() && box->isVisible())
            QMetaObject::invokeMethod(
                window, [this] { window->showNormal(); }, Qt::QueuedConnection);
        return false;
    }

private:
    static constexpr Qt::WindowStates away =
        Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

    void bringBack()
    {
        if (!box->isVisible() || lost)
            return;
        lost = true;
        QMetaObject::invokeMethod(
            box,
            [this] {
                box->hide();
                // The widget may not know the state its window handle holds.
                box->setWindowState(box->windowState() & ~away);
                box->windowHandle()->setWindowStates(box->windowHandle()->windowStates() & ~away);
                if (window->isMinimized())
                    window->showNormal();
            },
            Qt::QueuedConnection);
    }

    QMessageBox *box;
    QWidget *window;
    bool watching = false;
    bool lost = false;
    bool unexposedOnce = false; // brought back once for not being exposed
};

// Keeps a window whose layout fixes its size from staying maximised or full
// screen, which Qt's Wayland title bars offer whatever the flags. The state is
// undone once the compositor has applied it. Until the compositor has given
// the window its own size back, the window takes the compositor's size, since
// weston (10 and 14) ends a program whose window keeps another size than the
// one it was maximised to (a protocol error): Qt 6.4 would hold the window to
// its maximum size, and Qt 6.8 shrinks it as soon as that maximum is back.
class SizeKeeper : public QObject
{
public:
    explicit SizeKeeper(QWidget *kept) : QObject(kept), window(kept)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !watching) {
            watching = true;
            connect(window->windowHandle(), &QWindow::windowStateChanged, this,
                    [this](Qt::WindowState state) {
                        if (state & stretched) // asked for: the size may follow
                            window->windowHandle()->setMaximumSize(
                                QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
                    });
        }
        if (event->type() == QEvent::WindowStateChange && (window->windowState() & stretched))
            QMetaObject::invokeMethod(
                window, [this] { window->setWindowState(window->windowState() & ~stretched); },
                Qt::QueuedConnection);
        const QSize fixed = window->maximumSize();
        if ((event->type() == QEvent::WindowStateChange || event->type() == QEvent::Resize) &&
            !(window->windowState() & stretched) && window->windowHandle() &&
            window->windowHandle()->maximumSize() != fixed && window->width() <= fixed.width() &&
            window->height() <= fixed.height())
            window->windowHandle()->setMaximumSize(fixed); // its own size again
        return false;
    }

private:
    static constexpr Qt::WindowStates stretched = Qt::WindowMaximized | Qt::WindowFullScreen;

    QWidget *window;
    bool watching = false;
};

// The key probe's accessible interface: never valid, so that Qt gives none of
// the probe's events to a screen reader (they would come from a field in no
// window).
class SilentAccessible : public QAccessibleWidget
{
public:
    explicit SilentAccessible(QWidget *widget) : QAccessibleWidget(widget) {}
    bool isValid() const override { return false; }
};

} // namespace

// What one search for the scale has measured, so that each caption (the six
// "CM" among them) and the widest short number are measured once per font.
class CaptionMeasures
{
public:
    QSize oneLine(const QFont &font, const QString &text)
    {
        for (const Caption &caption : captions)
            if (caption.text == text && caption.font == font)
                return caption.size;
        const QSize size = QFontMetrics(font)
                               .boundingRect(QRect(0, 0, SHRT_MAX, SHRT_MAX), Qt::AlignLeft, text)
                               .size();
        captions.append({font, text, size});
        return size;
    }

    QSize oneLine(const QFont &font, const QStringList &texts)
    {
        QSize size;
        for (const QString &text : texts)
            size = size.expandedTo(oneLine(font, text));
        return size;
    }

    qreal widestShortNumber(const QFont &font)
    {
        if (!numberFont || *numberFont != font) {
            numberFont = font;
            numberWidth = ResultLabel::widestShortNumber(font);
        }
        return numberWidth;
    }

private:
    struct Caption {
        QFont font;
        QString text;
        QSize size;
    };
    QList<Caption> captions;
    std::optional<QFont> numberFont;
    qreal numberWidth = 0;
};

Form1::Form1(QWidget *parent) : QWidget(parent)
{
    static const bool accessibleWidgetsKnown =
        (QAccessible::installFactory(accessibleWidget), true);
    Q_UNUSED(accessibleWidgetsKnown);

    setWindowTitle(QStringLiteral("Velarin V" VELARIN_VERSION));
    // No maximise button, since the layout fixes the size. On X11 Qt passes this
    // on in the Motif hints, which openbox ignores (it offers no maximise for a
    // fixed size anyway); Qt's Wayland title bars ignore it (docs/measurements.md).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    new SizeKeeper(this);

    Picture1 = place<QLabel>(controlRow("Picture1"));
    Label2 = place<QLabel>(controlRow("Label2"));
    Text2 = place<QLineEdit>(controlRow("Text2"));
    Label9 = place<QLabel>(controlRow("Label9"));
    // The options stand in a group of their own, which draws nothing: screen
    // readers hear its name with the options, and each option's place in it.
    methods = new QWidget(this);
    methods->setObjectName(QStringLiteral("methods"));
    methods->setAccessibleName(QStringLiteral("计算方法"));
    Option1 = place<QRadioButton>(controlRow("Option1"), methods);
    Option2 = place<QRadioButton>(controlRow("Option2"), methods);
    Label19 = place<QLabel>(controlRow("Label19"));
    Text3 = place<QLineEdit>(controlRow("Text3"));
    Label15 = place<QLabel>(controlRow("Label15"));
    Label11 = place<QLabel>(controlRow("Label11"));
    Command1 = place<QPushButton>(controlRow("Command1"));
    Label1 = place<QLabel>(controlRow("Label1"));
    Text1 = place<QLineEdit>(controlRow("Text1"));
    Label7 = place<QLabel>(controlRow("Label7"));
    Label4 = place<QLabel>(controlRow("Label4"));
    Label6 = place<ResultLabel>(controlRow("Label6"));
    Label10 = place<QLabel>(controlRow("Label10"));
    Label3 = place<QLabel>(controlRow("Label3"));
    Label5 = place<ResultLabel>(controlRow("Label5"));
    Label8 = place<QLabel>(controlRow("Label8"));
    Label16 = place<QLabel>(controlRow("Label16"));
    Label17 = place<ResultLabel>(controlRow("Label17"));
    Label18 = place<QLabel>(controlRow("Label18"));
    Label12 = place<QLabel>(controlRow("Label12"));
    Label13 = place<QLabel>(controlRow("Label13"));
    Label14 = place<QLabel>(controlRow("Label14"));
    announcer = new Announcer(this);
    announcer->setObjectName(QStringLiteral("announcer"));

    Picture1->setBackgroundRole(QPalette::Base);
    Picture1->setAutoFillBackground(true);
    Picture1->setAccessibleName(QStringLiteral("示意图"));
    Picture1->setAccessibleDescription(QStringLiteral(
        "一辆红色两厢车停在地面上，车头朝右对着墙，车灯离地高度和车子离墙距离用箭头标出"));
    Label11->setWordWrap(false); // the status line stays on one line

    // Keyboard order of the controls that take the focus; labels never do.
    // Text3 is skipped while hidden.
    QWidget *const tabOrder[] = {Text1, Text2, Command1, Text3, Option1, Option2};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Screen readers name each field by its caption. A result's caption is
    // the label it is the buddy of, which screen readers take for its label
    // (AT-SPI's labelled-by): they read the caption, then the result's value.
    for (const CaptionedRow &row : fieldRows)
        control(*row.value)->setAccessibleName(QString::fromUtf8(row.caption->text));
    for (const CaptionedRow &row : resultRows)
        static_cast<QLabel *>(control(*row.caption))->setBuddy(control(*row.value));
    for (QLineEdit *field : {Text1, Text2, Text3}) {
        field->setAccessibleDescription(QStringLiteral("单位：厘米"));
        field->installEventFilter(this);
    }
    Command1->installEventFilter(this); // Return and keypad Enter press it

    Option1->setChecked(true);
    connect(Command1, &QPushButton::clicked, this, &Form1::onCommand1Clicked);
    connect(Option2, &QRadioButton::toggled, this, &Form1::onOption2Toggled);

    fitToFont();
    Text1->setFocus();
}

Form1::~Form1() = default;

template <typename T> T *Form1::place(const ControlRow &row, QWidget *parent)
{
    auto *control = new T(parent ? parent : this);
    control->setObjectName(QLatin1StringView(row.name));
    if constexpr (std::is_same_v<T, QLineEdit>) {
        // No length limit: QLineEdit stops at 32767 characters otherwise.
        control->setMaxLength(std::numeric_limits<int>::max());
    } else if constexpr (!std::is_same_v<T, ResultLabel>) { // a result starts empty
        control->setText(QString::fromUtf8(row.text));
    }
    if constexpr (std::is_same_v<T, QLabel>) {
        control->setTextFormat(Qt::PlainText);
        control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        control->setWordWrap(true);
    }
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
        if (hiddenTextsMeasured || !showsHiddenText(p))
            needs.append(captionNeed(p, measured));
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
bool Form1::showsHiddenText(const Placed &p) const
{
    return p.control == Label11 || (p.row->flags & HiddenAtStart);
}

// After the first paint: the texts left out of the first search are measured
// now, and the window takes a larger scale only if one of them needs it.
void Form1::fitHiddenTexts()
{
    hiddenTextsMeasured = true;
    CaptionMeasures measured;
    QList<CaptionNeed> needs;
    for (const Placed &p : placed)
        if (showsHiddenText(p))
            needs.append(captionNeed(p, measured));
    if (layoutScale(needs) > scale)
        fitToFont();
}

// What a control needs in the current font to show each of its captions on
// one line (or, for a wrapped caption, within its box).
CaptionNeed Form1::captionNeed(const Placed &p, CaptionMeasures &measured) const
{
    const auto &[control, row] = p;
    const QFontMetrics metrics = control->fontMetrics();
    CaptionNeed need{
        QSize(qRound(row->box.width / twipsPerPixel), qRound(row->box.height / twipsPerPixel)),
        {},
        {}};
    const QString text = QString::fromUtf8(row->text);
    switch (row->kind) {
    case Kind::Label:
        if (row->flags & Wraps) {
            need.wrapped = [metrics, text](int width) {
                return metrics
                    .boundingRect(QRect(0, 0, width, SHRT_MAX), Qt::AlignLeft | Qt::TextWordWrap,
                                  text)
                    .size();
            };
        } else if (control == Label11) {
            need.oneLine = measured.oneLine(control->font(), statusTexts());
        } else if (qobject_cast<ResultLabel *>(control)) {
            // Measured before the first paint though no result shows yet: in
            // some locales (ar_EG, fa_IR) the widest short number decides the
            // window's size. Loading and shaping its digits, signs and exponent
            // symbol costs about 0.7 M instructions at start.
            need.oneLine = QSize(int(std::ceil(measured.widestShortNumber(control->font()))),
                                 metrics.height());
        } else {
            need.oneLine = measured.oneLine(control->font(), text);
        }
        break;
    case Kind::Option:
    case Kind::Button:
        need.oneLine.setWidth(control->sizeHint().width());
        break;
    case Kind::Field:
        need.oneLine.setHeight(control->minimumSizeHint().height());
        break;
    case Kind::Picture:
        break;
    }
    return need;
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
                          QStringLiteral(" 厘米");
        message = spoken.join(QStringLiteral("，"));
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
    announcer->announce((checked ? QStringLiteral("已显示") : QStringLiteral("已隐藏")) +
                        Label19->text());
}

void Form1::checkDigitKey(qint16 code)
{
    if (code >= '0' && code <= '9')
        return;
    // A fixed-size dialog that asks for no minimise and maximise buttons, wide
    // enough that a title bar shows the whole title beside the window manager's
    // own icon and buttons. No platform measured leaves both buttons out for it
    // (docs/measurements.md), so BoxKeeper brings it back when it is taken away.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("错误"), QStringLiteral("请输入有效数值"),
                    QMessageBox::Ok, this,
                    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
    const QFontMetrics metrics = box.fontMetrics();
    auto *grid = static_cast<QGridLayout *>(box.layout());
    grid->addItem(
        new QSpacerItem(2 * metrics.horizontalAdvance(box.windowTitle()) + 8 * metrics.height(), 0,
                        QSizePolicy::Minimum, QSizePolicy::Fixed),
        grid->rowCount(), 0, 1, grid->columnCount());
    // Orca speaks an alert's description, but not a label in it shorter than
    // three words, as every Chinese sentence is.
    box.setAccessibleDescription(box.text());
    BoxKeeper keeper(&box, this);
    do
        box.exec();
    while (keeper.takeLost()); // hidden to be shown again, not closed
}

namespace
{

// Keys that edit through the clipboard or the undo history: they never type,
// and a probe trying them would write or read the clipboard itself.
bool isEditingShortcut(const QKeyEvent *key)
{
    for (const QKeySequence::StandardKey shortcut :
         {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Undo,
          QKeySequence::Redo, QKeySequence::SelectAll})
        if (key->matches(shortcut))
            return true;
    return false;
}

} // namespace

// What the field would type for this key: the key's text when the field puts
// exactly that text in at the cursor, else nothing. Its text alone does not
// tell: Alt+A and Super+A type "a", Ctrl+Alt+@ (AltGr) types "@", while Ctrl+A
// selects, Delete carries "\x7f" and deletes, Tab moves the focus. So a probe
// field tries the key on the text around the cursor and selection, and the
// answer is the field's own, at a cost that does not grow with the field's
// text. The probe leaves no trace: the editing shortcuts never reach it, and
// its accessibility events reach no screen reader.
QString Form1::typedText(const QLineEdit *field, const QKeyEvent *key)
{
    if (key->text().isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
        isEditingShortcut(key))
        return {};
    const QString text = field->text();
    const bool selected = field->hasSelectedText();
    const qsizetype start = selected ? field->selectionStart() : field->cursorPosition();
    const qsizetype length = selected ? field->selectedText().size() : 0;
    constexpr qsizetype context = 8;
    const qsizetype from = std::max<qsizetype>(0, start - context);
    const qsizetype to = std::min(text.size(), start + length + context);
    // A long selection keeps its ends: a key replaces it whole either way.
    const QString selection =
        length <= 2 * context
            ? text.mid(start, length)
            : text.mid(start, context) + text.mid(start + length - context, context);
    const QString before = text.mid(from, start - from);
    const QString after = text.mid(start + length, to - start - length);

    if (!keyProbe) { // made at the first key, not at start-up
        keyProbe = std::make_unique<KeyProbe>();
        QAccessible::registerAccessibleInterface(new SilentAccessible(keyProbe.get()));
        keyProbe->setMaxLength(std::numeric_limits<int>::max()); // as the fields
    }
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                   key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                   key->isAutoRepeat(), key->count());
    keyProbe->setText(before + selection + after);
    if (selected)
        keyProbe->setSelection(int(before.size()), int(selection.size()));
    else
        keyProbe->setCursorPosition(int(before.size()));
    static_cast<KeyProbe *>(keyProbe.get())->keyPressEvent(&copy);
    return keyProbe->text() == before + key->text() + after ? key->text() : QString();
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
            typed = typedText(field, key);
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
