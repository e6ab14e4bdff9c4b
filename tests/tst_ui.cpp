// Tests of the window, driven as a person would: keys typed into the fields,
// clicks on the options and the button, message boxes closed as they open,
// and a look at the pixels of the drawn window.

#include "aim_formulas.h"
#include "calculate_aim.h"
#include "form1.h"
#include "form1_layout.h"
#include "result_label.h"
#include "velarin_version.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#ifndef Q_OS_WIN
#include <private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface_p.h>
#endif

#include <cmath>
#include <limits>
#include <memory>

namespace
{

// Closes every message box that opens while it lives, noting what it showed
// and what the watched field held at that moment.
class MessageBoxWatcher : public QObject
{
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        qsizetype buttons;
        QString buttonText;
        QString described; // the box's accessible description, which Orca speaks
        QString fieldText; // the field's text while the box was open
        Qt::WindowFlags flags;
        QSize minimumSize, maximumSize;
        QWidget *parent;
    };

    explicit MessageBoxWatcher(const QLineEdit *watched = nullptr) : field(watched)
    {
        ++watching;
        connect(&timer, &QTimer::timeout, this, &MessageBoxWatcher::closeOpenBox);
        timer.start(5);
    }
    ~MessageBoxWatcher() override { --watching; }

    QList<Seen> seen;

    // How many watchers live: with none, a box that opens is one no test expected.
    static inline int watching = 0;

private:
    void closeOpenBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        const QAbstractButton *ok = box->button(QMessageBox::Ok);
        seen.append({box->windowTitle(), box->text(), box->icon(), box->buttons().size(),
                     ok ? ok->text() : QString(),
                     QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description),
                     field ? field->text() : QString(), box->windowFlags(), box->minimumSize(),
                     box->maximumSize(), box->parentWidget()});
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
    }

    const QLineEdit *field;
    QTimer timer;
};

const QString missingData = QStringLiteral("请输入数据");

// Closes a message box that opens while no MessageBoxWatcher lives, so that a
// digit wrongly warned about fails its test at once instead of blocking it.
class StrayBoxCloser : public QObject
{
public:
    StrayBoxCloser()
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || MessageBoxWatcher::watching > 0)
                return;
            closed << box->text();
            box->reject();
        });
        timer.start(20);
    }

    QStringList closed; // the texts of the boxes closed

private:
    QTimer timer;
};

// A tooltip as QToolTip shows it: laid out as rich text when
// Qt::mightBeRichText says so, as QToolTip's label takes it, else as plain
// text. A resource that markup in it asks for (an image's file) is counted,
// never read.
class ToolTipDocument : public QTextDocument
{
public:
    explicit ToolTipDocument(const QString &tip)
    {
        if (Qt::mightBeRichText(tip))
            setHtml(tip);
        else
            setPlainText(tip);
        size(); // lays it out, which is when images are asked for
    }

    int loads = 0;

protected:
    QVariant loadResource(int, const QUrl &) override
    {
        ++loads;
        return {};
    }
};

// What a widget's tooltip reads as shown.
QString shownToolTip(const QWidget *widget)
{
    return ToolTipDocument(widget->toolTip()).toPlainText();
}

} // namespace

class TestUi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsInStartState();
    void setsIconsAfterFirstPaint();
    void movesFocusInTabOrder();
    void placesValuesOnTheirCaptionsRows_data();
    void placesValuesOnTheirCaptionsRows();
    void showsEachResultBesideItsCaption_data();
    void showsEachResultBesideItsCaption();

    void calculatesWithEachMethod_data();
    void calculatesWithEachMethod();
    void keepsResultsOnMissingData();
    void wordsFailures_data();
    void wordsFailures();

    void switchesReachRow();
    void reachRowFollowsChosenMethod();
    void movesFocusOffHiddenReachField();

    void checksDigitKeys_data();
    void checksDigitKeys();
    void checksInputMethodCommits_data();
    void checksInputMethodCommits();
    void checksCommitsAsTheFieldTakesThem_data();
    void checksCommitsAsTheFieldTakesThem();
    void probesKeysWithoutTrace_data();
    void probesKeysWithoutTrace();
    void enterDoesNotPressButton();
    void keysPressFocusedButton_data();
    void keysPressFocusedButton();
    void showsBoxForRealWindowManagers();
    void bringsBackBoxTakenAway_data();
    void bringsBackBoxTakenAway();
    void speaksQtTextsInChinese();

    void namesControlsForScreenReaders_data();
    void namesControlsForScreenReaders();
    void exposesWindowAndOptionGroup();
    void exposesResultsAndAnnouncesThem();
    void announcesWholeRoundedResults_data();
    void announcesWholeRoundedResults();
    void answersTextPieces_data();
    void answersTextPieces();
    void editsForScreenReaders_data();
    void editsForScreenReaders();
    void answersHostileOffsets_data();
    void answersHostileOffsets();
    void boxesFieldCharactersAsDrawn_data();
    void boxesFieldCharactersAsDrawn();
    void answersEveryOffsetOfResults();
    void readsLabelsAsText_data();
    void readsLabelsAsText();
    void announcesReachRow();
    void letsResultsBeSelected();
    void copiesWhatIsHighlighted_data();
    void copiesWhatIsHighlighted();

    void showsResultsOnOneLine_data();
    void showsResultsOnOneLine();
    void boundsHugeResults();
    void showsTypedTextsLiterally_data();
    void showsTypedTextsLiterally();
    void copiesWholeResult_data();
    void copiesWholeResult();
    void copiesRightToLeftNumbersPlain_data();
    void copiesRightToLeftNumbersPlain();
    void showsReadableNumbersAtRangeLimit_data();
    void showsReadableNumbersAtRangeLimit();
    void boxesResultCharactersAsDrawn_data();
    void boxesResultCharactersAsDrawn();

    void holdsWidestShortNumbers_data();
    void holdsWidestShortNumbers();
    void survivesHostileInput_data();
    void survivesHostileInput();
    void survivesThousandPresses();

    void fitsCaptionsAtFontSize_data();
    void fitsCaptionsAtFontSize();
    void refitsResultsAtScaleCap();
    void drawsLinesAndRedTexts();
    void keepsLineColourWhileInactive();
    void followsScreenScale();

private:
    template <typename T> T *control(const char *name)
    {
        T *found = form->findChild<T *>(QLatin1StringView(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QLineEdit *field(const char *name) { return control<QLineEdit>(name); }
    // What a label shows; a result label's may be the result in fewer digits.
    QString caption(const char *name)
    {
        if (const auto *result = form->findChild<ResultLabel *>(name))
            return result->shownText();
        return control<QLabel>(name)->text();
    }
    void press() { QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton); }
    // A click on the option's circle: the option is wider than its caption,
    // and a click beside the caption (as at its middle in some fonts) misses.
    void choose(const char *option)
    {
        auto *button = control<QRadioButton>(option);
        QStyleOptionButton style;
        style.initFrom(button);
        const QRect circle =
            button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &style, button);
        QTest::mouseClick(button, Qt::LeftButton, {}, circle.center());
    }
    // Typing through the keyboard, digits only, so no message box opens.
    void type(const char *name, const QString &digits) { QTest::keyClicks(field(name), digits); }

    std::unique_ptr<Form1> form;
    std::unique_ptr<StrayBoxCloser> strayBoxes;
};

void TestUi::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    installChineseQtTexts(); // as the program does
}

void TestUi::init()
{
    strayBoxes = std::make_unique<StrayBoxCloser>();
    form = std::make_unique<Form1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestUi::cleanup()
{
    form.reset();
    const QStringList stray = strayBoxes->closed;
    strayBoxes.reset();
    QVERIFY2(stray.isEmpty(), qPrintable("a box no test expected: " + stray.join(u',')));
}

// The icons wait for the window's first paint, then come in three sizes.
void TestUi::setsIconsAfterFirstPaint()
{
    Form1 fresh;
    QCoreApplication::processEvents();
    QVERIFY(fresh.windowIcon().isNull());
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    QTRY_VERIFY(!fresh.windowIcon().isNull());
    QCOMPARE(fresh.windowIcon().availableSizes(), QList<QSize>({{16, 16}, {32, 32}, {64, 64}}));
}

void TestUi::startsInStartState()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("Velarin V" VELARIN_VERSION));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QCOMPARE(QApplication::focusWidget(), field("Text1"));

    for (const char *name : {"Text1", "Text2", "Text3"})
        QVERIFY2(field(name)->text().isEmpty(), name);
    for (const char *name : {"Label5", "Label6", "Label17", "Label11"})
        QVERIFY2(caption(name).isEmpty(), name);
    QVERIFY(control<QRadioButton>("Option1")->isChecked());
    QVERIFY(!control<QRadioButton>("Option2")->isChecked());
    for (const char *name : {"Label19", "Text3", "Label15"})
        QVERIFY2(!control<QWidget>(name)->isVisible(), name);
    for (const char *name :
         {"Picture1", "Label2", "Text2", "Option1", "Command1", "Text1", "Label14"})
        QVERIFY2(control<QWidget>(name)->isVisible(), name);

    QCOMPARE(control<QPushButton>("Command1")->text(), QStringLiteral("计算结果"));
    QCOMPARE(caption("Label1"), QStringLiteral("车子离墙距离"));
    QCOMPARE(control<QRadioButton>("Option2")->text(), QStringLiteral("近光作标准距离计算"));
    QVERIFY(!control<QLabel>("Picture1")->pixmap().isNull());
}

void TestUi::movesFocusInTabOrder()
{
    const auto tabs = [&](const QStringList &expected) {
        field("Text1")->setFocus();
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    };
    MessageBoxWatcher boxes;
    tabs({"Text1", "Text2", "Command1", "Option1", "Text1"});
    choose("Option2");
    tabs({"Text1", "Text2", "Command1", "Text3", "Option2", "Text1"});
    QCOMPARE(boxes.seen.size(), 0); // Tab is a focus move, not a character
}

namespace
{

// Whether two controls stand on one row: the middle of each lies within the other's height.
bool onOneRow(const QWidget *a, const QWidget *b)
{
    const auto middleWithin = [](const QWidget *x, const QWidget *y) {
        const int middle = x->geometry().center().y();
        return middle >= y->geometry().top() && middle <= y->geometry().bottom();
    };
    return middleWithin(a, b) && middleWithin(b, a);
}

// The nearest control of type T right of `from` on its row, visible or not:
// its middle lies beyond from's right edge (a caption's box may reach a pixel
// into its field's).
template <typename T> T *rightOf(const QWidget *from, const QWidget *window)
{
    T *nearest = nullptr;
    for (T *candidate : window->findChildren<T *>(Qt::FindDirectChildrenOnly)) {
        if (candidate == from || !onOneRow(candidate, from) ||
            candidate->geometry().center().x() <= from->geometry().right())
            continue;
        if (!nearest || candidate->x() < nearest->x())
            nearest = candidate;
    }
    return nearest;
}

} // namespace

// The window as built from the layout tables: each field and result stands on
// the row of the caption that names it, right of it, with its unit right of it;
// every unit reads CM, and no two captions read alike.
void TestUi::placesValuesOnTheirCaptionsRows_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    for (const std::span<const CaptionedRow> rows : {std::span(fieldRows), std::span(resultRows)})
        for (const CaptionedRow &row : rows)
            QTest::newRow(row.value->name)
                << QString::fromLatin1(row.caption->name) << QString::fromLatin1(row.value->name)
                << QString::fromLatin1(row.unit->name);
}

void TestUi::placesValuesOnTheirCaptionsRows()
{
    QFETCH(QString, caption);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    const QLabel *captionLabel = control<QLabel>(qPrintable(caption));
    const QWidget *valueControl = control<QWidget>(qPrintable(value));
    const QLabel *unitLabel = control<QLabel>(qPrintable(unit));
    QVERIFY2(onOneRow(captionLabel, valueControl), "the value stands off its caption's row");
    QVERIFY2(onOneRow(unitLabel, valueControl), "the unit stands off its value's row");
    QCOMPARE(rightOf<QWidget>(captionLabel, form.get()), valueControl);
    QCOMPARE(rightOf<QWidget>(valueControl, form.get()), unitLabel);
    QCOMPARE(unitLabel->text(), QStringLiteral("CM"));

    QStringList captions;
    for (const std::span<const CaptionedRow> rows : {std::span(fieldRows), std::span(resultRows)})
        for (const CaptionedRow &row : rows)
            captions << control<QLabel>(row.caption->name)->text();
    captions.removeDuplicates();
    QCOMPARE(captions.size(), qsizetype(std::size(fieldRows) + std::size(resultRows)));
}

// Read as a person reads the window: the result right of each caption shows
// what that caption names, a screen reader calls it by that caption, and the
// unit right of it reads CM.
void TestUi::showsEachResultBesideItsCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");

    QTest::newRow("low-beam height") << "近光应调离地高度"
                                     << "70";
    QTest::newRow("high-beam height") << "远光应调离地高度"
                                      << "80";
    QTest::newRow("low-beam reach") << "近光实际照射距离"
                                    << "12160";
}

void TestUi::showsEachResultBesideItsCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    type("Text1", "1520");
    type("Text2", "80");
    press();
    const QLabel *captionLabel = nullptr;
    for (const QLabel *label : form->findChildren<QLabel *>())
        if (label->text() == caption)
            captionLabel = label;
    QVERIFY(captionLabel);
    const ResultLabel *result = rightOf<ResultLabel>(captionLabel, form.get());
    QVERIFY(result);
    QCOMPARE(result->shownText(), shown);
    // Screen readers read the caption as the result's label, then its value
    // and unit, which are its name too.
    QAccessibleInterface *accessible =
        QAccessible::queryAccessibleInterface(const_cast<ResultLabel *>(result));
    QCOMPARE(accessible->text(QAccessible::Name), shown + QStringLiteral(" 厘米"));
    const auto labels = accessible->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), captionLabel);
    const auto labelled = QAccessible::queryAccessibleInterface(const_cast<QLabel *>(captionLabel))
                              ->relations(QAccessible::Labelled);
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.first().first->object(), result);
    const QLabel *unit = rightOf<QLabel>(result, form.get());
    QVERIFY(unit);
    QCOMPARE(unit->text(), QStringLiteral("CM"));
}

void TestUi::calculatesWithEachMethod_data()
{
    QTest::addColumn<bool>("requiredReach");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("reach");
    QTest::addColumn<QString>("highBeam");
    QTest::addColumn<QString>("lowBeamHeight");
    QTest::addColumn<QString>("lowBeamReach");

    QTest::newRow("standard slope") << false << "1520"
                                    << "80"
                                    << ""
                                    << "80"
                                    << "70"
                                    << "12160";
    QTest::newRow("height as typed") << false << "1520"
                                     << "080"
                                     << ""
                                     << "080"
                                     << "70"
                                     << "12160";
    QTest::newRow("decimal result") << false << "1000"
                                    << "70"
                                    << ""
                                    << "70"
                                    << "63.4211"
                                    << "10640";
    QTest::newRow("reach typed, hidden row ignored") << false << "1520"
                                                     << "80"
                                                     << "5000"
                                                     << "80"
                                                     << "70"
                                                     << "12160";
    QTest::newRow("required reach") << true << "1000"
                                    << "70"
                                    << "05000"
                                    << "70"
                                    << "56"
                                    << "05000";
}

void TestUi::calculatesWithEachMethod()
{
    QFETCH(bool, requiredReach);
    QFETCH(QString, distance);
    QFETCH(QString, height);
    QFETCH(QString, reach);
    choose("Option2");
    type("Text3", reach);
    if (!requiredReach)
        choose("Option1");
    type("Text1", distance);
    type("Text2", height);
    press();
    QCOMPARE(caption("Label11"), QString());
    QTEST(caption("Label5"), "highBeam");
    QTEST(caption("Label6"), "lowBeamHeight");
    QTEST(caption("Label17"), "lowBeamReach");
}

void TestUi::keepsResultsOnMissingData()
{
    type("Text1", "1520");
    press();
    QCOMPARE(caption("Label11"), missingData);
    QCOMPARE(caption("Label5"), QString()); // a distance alone starts nothing

    type("Text2", "80");
    press();
    QCOMPARE(caption("Label11"), QString());
    field("Text1")->clear();
    press();
    QCOMPARE(caption("Label11"), missingData);
    QCOMPARE(caption("Label5"), QStringLiteral("80"));
    QCOMPARE(caption("Label6"), QStringLiteral("70"));
    QCOMPARE(caption("Label17"), QStringLiteral("12160"));
}

void TestUi::wordsFailures_data()
{
    QTest::addColumn<bool>("requiredReach");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("reach");
    QTest::addColumn<QString>("status");

    // The field whose text is no number is named: height, distance, reach.
    QTest::newRow("distance not a number") << false << "abc"
                                           << "90"
                                           << ""
                                           << "离墙距离无效";
    QTest::newRow("height of blanks") << false << "1520"
                                      << " "
                                      << ""
                                      << "离地高度无效";
    QTest::newRow("height and distance with units") << false << "1520cm"
                                                    << "80cm"
                                                    << ""
                                                    << "离地高度无效";
    QTest::newRow("reach with a group separator") << true << "1000"
                                                  << "90"
                                                  << "1,000"
                                                  << "照射距离无效";
    QTest::newRow("reach empty") << true << "1000"
                                 << "90"
                                 << ""
                                 << "请输入照射距离";
    QTest::newRow("reach zero") << true << "1000"
                                << "90"
                                << "0"
                                << "照射距离为零";
    QTest::newRow("reach beyond double") << false << "1520"
                                         << "1e308"
                                         << ""
                                         << "结果超出范围";
}

// A failure after a good press: the status says what is wrong, the height
// shows as typed, and the two low-beam results stay from the earlier press.
void TestUi::wordsFailures()
{
    QFETCH(bool, requiredReach);
    QFETCH(QString, distance);
    QFETCH(QString, height);
    QFETCH(QString, reach);
    type("Text1", "1520");
    type("Text2", "80");
    press();
    if (requiredReach)
        choose("Option2");
    // Set directly: letters and blanks typed would raise the digit warning.
    field("Text1")->setText(distance);
    field("Text2")->setText(height);
    field("Text3")->setText(reach);
    press();
    QTEST(caption("Label11"), "status");
    QCOMPARE(caption("Label5"), height);
    QCOMPARE(caption("Label6"), QStringLiteral("70"));
    QCOMPARE(caption("Label17"), QStringLiteral("12160"));
    const QLabel *status = control<QLabel>("Label11");
    QVERIFY(status->fontMetrics().horizontalAdvance(status->text()) <= status->width());
}

void TestUi::switchesReachRow()
{
    type("Text1", "1520");
    type("Text2", "80");
    press();
    choose("Option2");
    for (const char *name : {"Label19", "Text3", "Label15"})
        QVERIFY2(control<QWidget>(name)->isVisible(), name);
    type("Text3", "5000");
    choose("Option1");
    for (const char *name : {"Label19", "Text3", "Label15"})
        QVERIFY2(!control<QWidget>(name)->isVisible(), name);
    choose("Option1"); // twice changes nothing
    QVERIFY(!field("Text3")->isVisible());
    choose("Option2");
    QCOMPARE(field("Text3")->text(), QStringLiteral("5000"));
    // Results wait for the next press.
    QCOMPARE(caption("Label6"), QStringLiteral("70"));
    QCOMPARE(caption("Label17"), QStringLiteral("12160"));
    press();
    QCOMPARE(caption("Label6"), QStringLiteral("55.68"));
    QCOMPARE(caption("Label17"), QStringLiteral("5000"));
}

// However the method is chosen, by a click, a key or the program, the reach
// row shows exactly while the required-reach method is chosen.
void TestUi::reachRowFollowsChosenMethod()
{
    control<QRadioButton>("Option2")->setChecked(true);
    QVERIFY(field("Text3")->isVisible());
    QVERIFY(control<QWidget>("Label19")->isVisible());
    control<QRadioButton>("Option1")->setChecked(true);
    QVERIFY(!field("Text3")->isVisible());
    QVERIFY(!control<QWidget>("Label15")->isVisible());
    control<QRadioButton>("Option1")->setFocus();
    QTest::keyClick(control<QRadioButton>("Option1"), Qt::Key_Down);
    QVERIFY(control<QRadioButton>("Option2")->isChecked());
    QVERIFY(field("Text3")->isVisible());
}

void TestUi::movesFocusOffHiddenReachField()
{
    choose("Option2");
    field("Text3")->setFocus();
    QCOMPARE(QApplication::focusWidget(), field("Text3"));
    control<QRadioButton>("Option1")->click(); // as a shortcut would, without moving focus
    QVERIFY(!field("Text3")->isVisible());
    QVERIFY(QApplication::focusWidget());
    QVERIFY(QApplication::focusWidget()->isVisible());
}

void TestUi::checksDigitKeys_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("character"); // sent as the key's text when not empty
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("after");

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    for (int digit = 0; digit <= 9; ++digit)
        QTest::addRow("digit %d", digit)
            << "6" << int(Qt::Key_0) + digit << "" << none << 0 << "6" + QString::number(digit);
    QTest::newRow("decimal point") << "65" << int(Qt::Key_Period) << "" << none << 1 << "65.";
    QTest::newRow("minus") << "" << int(Qt::Key_Minus) << "" << none << 1 << "-";
    QTest::newRow("letter") << "8" << int(Qt::Key_A) << "" << none << 1 << "8a";
    QTest::newRow("Chinese character") << "8" << int(Qt::Key_unknown) << "米" << none << 1 << "8米";
    QTest::newRow("full-width digit") << "" << int(Qt::Key_unknown) << "８" << none << 1 << "８";
    QTest::newRow("character beyond 16 bits")
        << "8" << int(Qt::Key_unknown) << "𝟘" << none << 1 << "8𝟘";
    QTest::newRow("composed by a dead key")
        << "8" << int(Qt::Key_Eacute) << "é" << none << 1 << "8é";
    QTest::newRow("dead circumflex and 5")
        << "8" << int(Qt::Key_unknown) << "⁵" << none << 1 << "8⁵";
    QTest::newRow("key of two characters, one a digit")
        << "8" << int(Qt::Key_unknown) << "1a" << none << 1 << "81a";
    QTest::newRow("Alt and a letter")
        << "8" << int(Qt::Key_A) << "a" << int(Qt::AltModifier) << 1 << "8a";
    QTest::newRow("Super and a letter")
        << "8" << int(Qt::Key_A) << "a" << int(Qt::MetaModifier) << 1 << "8a";
    QTest::newRow("Ctrl+Alt as AltGr")
        << "8" << int(Qt::Key_At) << "@" << int(Qt::ControlModifier | Qt::AltModifier) << 1 << "8@";
    QTest::newRow("backspace") << "65" << int(Qt::Key_Backspace) << "" << none << 1 << "6";
    QTest::newRow("enter") << "65" << int(Qt::Key_Return) << "" << none << 1 << "65";
    QTest::newRow("escape") << "65" << int(Qt::Key_Escape) << "" << none << 1 << "65";
    QTest::newRow("delete edits without a warning")
        << "65" << int(Qt::Key_Delete) << "\x7f" << none << 0 << "65";
    QTest::newRow("arrow has no character") << "65" << int(Qt::Key_Left) << "" << none << 0 << "65";
    QTest::newRow("home") << "65" << int(Qt::Key_Home) << "" << none << 0 << "65";
    QTest::newRow("end") << "65" << int(Qt::Key_End) << "" << none << 0 << "65";
    QTest::newRow("select all") << "65" << int(Qt::Key_A) << "" << ctrl << 0 << "65";
    QTest::newRow("copy") << "65" << int(Qt::Key_C) << "" << ctrl << 0 << "65";
    QTest::newRow("cut of nothing") << "65" << int(Qt::Key_X) << "" << ctrl << 0 << "65";
    QTest::newRow("paste, unchecked") << "65" << int(Qt::Key_V) << "" << ctrl << 0 << "65x.";
    QTest::newRow("undo") << "65" << int(Qt::Key_Z) << "" << ctrl << 0 << "65";
}

void TestUi::checksDigitKeys()
{
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(QString, character);
    QFETCH(int, modifiers);
    QFETCH(int, boxes);
    QFETCH(QString, after);

    QGuiApplication::clipboard()->setText(QStringLiteral("x."));
    choose("Option2");
    for (const char *name : {"Text1", "Text2", "Text3"}) {
        QLineEdit *edit = field(name);
        edit->setText(before);
        edit->setFocus();
        MessageBoxWatcher watcher(edit);
        const auto mods = Qt::KeyboardModifiers(modifiers);
        if (character.isEmpty())
            QTest::keyClick(edit, Qt::Key(key), mods);
        else
            QTest::sendKeyEvent(QTest::KeyAction::Click, edit, Qt::Key(key), character, mods);
        QCOMPARE(watcher.seen.size(), boxes);
        for (const MessageBoxWatcher::Seen &box : watcher.seen) {
            QCOMPARE(box.text, QStringLiteral("请输入有效数值"));
            QCOMPARE(box.title, QStringLiteral("错误"));
            QCOMPARE(box.icon, QMessageBox::NoIcon);
            QCOMPARE(box.buttons, 1);
            QCOMPARE(box.described, QStringLiteral("请输入有效数值"));
            QCOMPARE(box.fieldText, before); // the warning comes before the key
        }
        QCOMPARE(edit->text(), after);
    }
}

void TestUi::checksInputMethodCommits_data()
{
    QTest::addColumn<QString>("preedit");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("after");

    QTest::newRow("full-width digits") << ""
                                       << "１５２０" << 4 << "8１５２０";
    QTest::newRow("pinyin committed") << ""
                                      << "你" << 1 << "8你";
    QTest::newRow("ASCII digits committed") << ""
                                            << "15" << 0 << "815";
    QTest::newRow("digits and a point") << ""
                                        << "1.5" << 1 << "81.5";
    QTest::newRow("text being composed") << "ni"
                                         << "" << 0 << "8";
}

// An input method hands its text over in one event, not as key presses; each
// committed character gets the same warning before it lands.
void TestUi::checksInputMethodCommits()
{
    QFETCH(QString, preedit);
    QFETCH(QString, commit);
    QFETCH(int, boxes);
    QFETCH(QString, after);
    QLineEdit *edit = field("Text1");
    edit->setText(QStringLiteral("8"));
    edit->setFocus();
    MessageBoxWatcher watcher(edit);
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QCoreApplication::sendEvent(edit, &event);
    QCOMPARE(watcher.seen.size(), boxes);
    for (const MessageBoxWatcher::Seen &box : watcher.seen)
        QCOMPARE(box.fieldText, QStringLiteral("8"));
    QCOMPARE(edit->text(), after);
}

void TestUi::checksCommitsAsTheFieldTakesThem_data()
{
    QTest::addColumn<int>("selectionStart"); // -1 for none
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<int>("replacementStart");
    QTest::addColumn<int>("replacementLength");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("after");

    // "123", cursor at its end.
    QTest::newRow("replacing the character before the cursor")
        << -1 << 0 << -1 << 1 << "ab" << 2 << "12ab";
    QTest::newRow("commit over a selection with a replacement")
        << 2 << 1 << -1 << 1 << "ab" << 2 << "1ab";
    QTest::newRow("replacement beyond the start of the text")
        << -1 << 0 << -9 << 2 << "abc" << 3 << "abc3";
}

// A commit's characters are all checked, whatever selection and replacement
// range it takes the place of: a field without a length limit takes them all.
void TestUi::checksCommitsAsTheFieldTakesThem()
{
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(int, replacementStart);
    QFETCH(int, replacementLength);
    QFETCH(QString, commit);
    QLineEdit *edit = field("Text1");
    edit->setText(QStringLiteral("123"));
    if (selectionStart >= 0)
        edit->setSelection(selectionStart, selectionLength);
    edit->setFocus();
    MessageBoxWatcher watcher(edit);
    QInputMethodEvent event;
    event.setCommitString(commit, replacementStart, replacementLength);
    QCoreApplication::sendEvent(edit, &event);
    QTEST(int(watcher.seen.size()), "boxes");
    QTEST(edit->text(), "after");
}

// The hidden probe that tells whether a key types leaves no trace on the
// clipboard: a cut writes it once, from the field, and typing never writes it.
// The clipboard shortcuts never reach the probe: the field alone writes the
// clipboard, once, with the whole selection, also one longer than the text
// the probe would hold around it.
void TestUi::probesKeysWithoutTrace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("left"); // the field's text after the key

    const QString longText = QString(100, u'1') + QStringLiteral("520");
    QTest::newRow("cut") << "1520" << int(Qt::Key_X) << "";
    QTest::newRow("copy") << "1520" << int(Qt::Key_C) << "1520";
    QTest::newRow("cut of a long selection") << longText << int(Qt::Key_X) << "";
    QTest::newRow("copy of a long selection") << longText << int(Qt::Key_C) << longText;
}

void TestUi::probesKeysWithoutTrace()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QLineEdit *edit = field("Text1");
    edit->setText(text);
    edit->setFocus();
    edit->selectAll();
    QClipboard *clipboard = QGuiApplication::clipboard();
    QSignalSpy written(clipboard, &QClipboard::dataChanged);
    QTest::keyClick(edit, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(written.size(), 1);
    QCOMPARE(clipboard->text(), text);
    QTEST(edit->text(), "left");
    edit->clear();

    MessageBoxWatcher watcher(edit);
    QTest::keyClicks(edit, QStringLiteral("65"));
    QTest::keyClick(edit, Qt::Key_B, Qt::AltModifier);
    QCOMPARE(edit->text(), QStringLiteral("65b"));
    QCOMPARE(watcher.seen.size(), 1);
    QCOMPARE(written.size(), 1);
}

void TestUi::enterDoesNotPressButton()
{
    type("Text1", "1520");
    type("Text2", "80");
    MessageBoxWatcher boxes;
    QTest::keyClick(field("Text2"), Qt::Key_Return);
    QTest::keyClick(field("Text2"), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(boxes.seen.size(), 2);
    QCOMPARE(caption("Label6"), QString());
    QCOMPARE(caption("Label11"), QString());
}

// Return and keypad Enter press the focused button as Space does.
void TestUi::keysPressFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier);
}

void TestUi::keysPressFocusedButton()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    type("Text1", "1520");
    type("Text2", "80");
    auto *button = control<QPushButton>("Command1");
    button->setFocus();
    QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(caption("Label6"), QStringLiteral("70"));
    QCOMPARE(QApplication::focusWidget(), button);
}

// The box is a fixed-size dialog over the window, with no minimise or
// maximise button asked for, wide enough that openbox's title bar shows "错误"
// whole (it needs 142 px), and Qt's button text in Chinese.
void TestUi::showsBoxForRealWindowManagers()
{
    MessageBoxWatcher watcher(field("Text1"));
    QTest::keyClick(field("Text1"), Qt::Key_Period);
    QCOMPARE(watcher.seen.size(), 1);
    const MessageBoxWatcher::Seen &box = watcher.seen.first();
    QCOMPARE(box.parent, form.get());
    QVERIFY(!(box.flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(box.flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(box.flags & Qt::WindowTitleHint);
    QCOMPARE(box.minimumSize, box.maximumSize);
    QVERIFY2(box.minimumSize.width() >= 142, qPrintable(QString::number(box.minimumSize.width())));
    QCOMPARE(box.buttonText, QStringLiteral("确定"));
}

namespace
{

// What a platform may do to the digit check's box while the window waits
// behind it, as its window system reports it to Qt.
enum class BoxFate {
    Minimised,
    Maximised,
    WindowActivated,
    Unexposed,
    UnexposedAgain,
    UnexposedWithWindow
};

// The platform gives a window the focus (Qt 6.5 renamed the call).
void activateWindow(QWindow *window)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    QWindowSystemInterface::handleFocusWindowChanged<QWindowSystemInterface::SynchronousDelivery>(
        window);
#else
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
        window);
#endif
}

#ifndef Q_OS_WIN
// The platform says that a window is exposed or not (Qt asks the offscreen
// platform's window, which is exposed while it is shown). Qt's GUI library
// for Windows does not export the event this makes, so the rows that need it
// run on Linux alone.
void reportExposed(QWindow *window, bool exposed)
{
    QWindowSystemInterfacePrivate::ExposeEvent event(
        window, exposed ? QRegion(QRect(QPoint(), window->size())) : QRegion());
    event.isExposed = exposed;
    QGuiApplicationPrivate::processExposeEvent(&event);
}
#else
void reportExposed(QWindow *, bool)
{
    QFAIL("no expose event to play on Windows");
}
#endif

} // namespace

void TestUi::bringsBackBoxTakenAway_data()
{
    QTest::addColumn<BoxFate>("fate");
    QTest::addColumn<bool>("comesBack"); // hidden and shown anew
    QTest::newRow("box minimised (weston's title bar)") << BoxFate::Minimised << true;
    QTest::newRow("box maximised (weston's title bar)") << BoxFate::Maximised << true;
    QTest::newRow("window activated (mutter's Super+H)") << BoxFate::WindowActivated << true;
#ifndef Q_OS_WIN
    // mutter hid the box before the program saw it active: the box alone is
    // no longer exposed, with no state change or activation.
    QTest::newRow("box no longer exposed") << BoxFate::Unexposed << true;
    // Hidden again at once (mutter minimised the window with it): the box
    // is shown anew once, not again and again while the window is away.
    QTest::newRow("box no longer exposed, again") << BoxFate::UnexposedAgain << true;
    // The box goes with its window (another virtual desktop, the window
    // minimised with it): nothing is lost.
    QTest::newRow("box and window no longer exposed") << BoxFate::UnexposedWithWindow << false;
#endif
}

void TestUi::bringsBackBoxTakenAway()
{
    QFETCH(BoxFate, fate);
    QFETCH(bool, comesBack);
    QLineEdit *distance = field("Text1");
    ++MessageBoxWatcher::watching; // this test closes the box itself
    const auto watched = qScopeGuard([] { --MessageBoxWatcher::watching; });

    // Counts the box's showings; once it is up, the platform takes it away,
    // and once it is up again (or has stayed up a while), OK closes it.
    struct ShowCounter : QObject {
        int shows = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            shows += event->type() == QEvent::Show;
            return false;
        }
    } counter;
    QPointer<QMessageBox> box;
    bool boxSeen = false;
    bool hiddenAgain = false;
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
        auto *modal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box && modal && modal->windowHandle() && modal->windowHandle()->isExposed()) {
            box = modal;
            boxSeen = true;
            box->installEventFilter(&counter);
            QWindow *boxWindow = box->windowHandle();
            QWindow *window = form->windowHandle();
            switch (fate) {
            case BoxFate::Minimised:
                QWindowSystemInterface::handleWindowStateChanged<
                    QWindowSystemInterface::SynchronousDelivery>(boxWindow, Qt::WindowMinimized);
                break;
            case BoxFate::Maximised:
                QWindowSystemInterface::handleWindowStateChanged<
                    QWindowSystemInterface::SynchronousDelivery>(boxWindow, Qt::WindowMaximized);
                break;
            case BoxFate::WindowActivated:
                activateWindow(window);
                break;
            case BoxFate::UnexposedWithWindow:
                reportExposed(window, false);
                [[fallthrough]];
            case BoxFate::Unexposed:
            case BoxFate::UnexposedAgain:
                reportExposed(boxWindow, false);
                break;
            }
            return;
        }
        if (fate == BoxFate::UnexposedAgain && counter.shows == 1 && !hiddenAgain && modal == box &&
            box->windowHandle()->isExposed()) {
            hiddenAgain = true;
            reportExposed(box->windowHandle(), false);
            return;
        }
        const bool settled = fate == BoxFate::UnexposedAgain ? hiddenAgain : counter.shows > 0;
        if (box && modal == box && ((settled && ++ticks > 10) || ++ticks > 60))
            box->button(QMessageBox::Ok)->click();
    });
    timer.start(5);
    QTest::keyClick(distance, Qt::Key_X);
    timer.stop();

    // The box itself is gone with the digit check that made it.
    QVERIFY(boxSeen && !box);
    QCOMPARE(counter.shows > 0, comesBack);
    if (fate == BoxFate::UnexposedAgain)
        QCOMPARE(counter.shows, 1);
    QCOMPARE(hiddenAgain, fate == BoxFate::UnexposedAgain);
    QCOMPARE(distance->text(), QStringLiteral("x")); // one box, then the key
    QVERIFY(!QApplication::activeModalWidget());
    if (fate == BoxFate::UnexposedWithWindow) // as the platform would, once it shows it again
        reportExposed(form->windowHandle(), true);
    QVERIFY(form->windowHandle()->isExposed());
}

void TestUi::speaksQtTextsInChinese()
{
    const std::unique_ptr<QMenu> menu(field("Text1")->createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    const QString all = texts.join(u',');
    QVERIFY2(all.contains(QStringLiteral("粘贴")) && all.contains(QStringLiteral("全选")),
             qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("Paste")), qPrintable(all));
}

void TestUi::namesControlsForScreenReaders_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("editable"); // a field, which screen readers offer for typing

    QTest::newRow("distance field") << "Text1"
                                    << "车子离墙距离"
                                    << "单位：厘米" << true;
    QTest::newRow("height field") << "Text2"
                                  << "车灯离地高度"
                                  << "单位：厘米" << true;
    QTest::newRow("reach field") << "Text3"
                                 << "需要的照射距离"
                                 << "单位：厘米" << true;
    // A result is named by its value, 无结果 before the first press.
    QTest::newRow("low-beam height") << "Label6"
                                     << "无结果"
                                     << "厘米" << false;
    QTest::newRow("high-beam height") << "Label5"
                                      << "无结果"
                                      << "厘米" << false;
    QTest::newRow("low-beam reach") << "Label17"
                                    << "无结果"
                                    << "厘米" << false;
}

void TestUi::namesControlsForScreenReaders()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QWidget *widget = form->findChild<QWidget *>(control);
    QVERIFY(widget);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
    QFETCH(bool, editable);
    QCOMPARE(accessible->state().editable, editable);
    if (editable) // Orca says "read only" for a field that reports it
        QVERIFY(!accessible->state().readOnly);

    QAccessibleInterface *picture =
        QAccessible::queryAccessibleInterface(this->control<QWidget>("Picture1"));
    QVERIFY(picture);
    QVERIFY(picture->text(QAccessible::Description).contains(QStringLiteral("车")));
}

// The window is a frame to screen readers, which review a top-level window
// only then; the two options are one group, named, standing where the
// layout puts them.
void TestUi::exposesWindowAndOptionGroup()
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(form.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Velarin V1.1"));

    auto *first = control<QRadioButton>("Option1");
    auto *second = control<QRadioButton>("Option2");
    QAccessibleInterface *group = QAccessible::queryAccessibleInterface(first)->parent();
    QCOMPARE(group->role(), QAccessible::Grouping);
    QCOMPARE(group->text(QAccessible::Name), QStringLiteral("计算方法"));
    QCOMPARE(group->childCount(), 2);
    QCOMPARE(group->child(0)->object(), first);
    QCOMPARE(group->child(1)->object(), second);
    QCOMPARE(group->parent()->object(), form.get());

    const double scale = form->pixelsPerTwip();
    for (const auto &[option, row] :
         {std::pair{first, &controlRow("Option1")}, std::pair{second, &controlRow("Option2")}}) {
        const QRect box(option->mapTo(form.get(), QPoint()), option->size());
        const TwipBox &design = row->box;
        QCOMPARE(box, QRect(qRound(design.left * scale), qRound(design.top * scale),
                            qRound(design.width * scale), qRound(design.height * scale)));
    }
}

// Each result reads as its caption, its value and its unit; after a press the
// window announces the three results, or the status when there is one (under
// Qt 6.4 through the announcer shown anew, under 6.8 as an announcement event;
// the announcer's name holds it either way).
void TestUi::exposesResultsAndAnnouncesThem()
{
    const auto value = [&](const char *name) {
        QAccessibleInterface *result =
            QAccessible::queryAccessibleInterface(control<QWidget>(name));
        const QString text =
            result->textInterface()->text(0, result->textInterface()->characterCount());
        if (text != result->text(QAccessible::Value))
            return QStringLiteral("text %1, value %2").arg(text, result->text(QAccessible::Value));
        return text;
    };
    QAccessibleInterface *announcer =
        QAccessible::queryAccessibleInterface(form->findChild<QWidget *>("announcer"));
    QVERIFY(announcer);
    QCOMPARE(announcer->role(), QAccessible::Notification);
    QCOMPARE(value("Label6"), QStringLiteral("无结果"));

    type("Text1", "1520");
    type("Text2", "80");
    press();
    QCOMPARE(value("Label6"), QStringLiteral("70"));
    QCOMPARE(value("Label5"), QStringLiteral("80"));
    QCOMPARE(value("Label17"), QStringLiteral("12160"));
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    QVERIFY(!announcer->state().invisible); // shown anew: the notification screen readers speak
#endif
    QCOMPARE(announcer->text(QAccessible::Name),
             QStringLiteral("近光应调离地高度 70 厘米，远光应调离地高度 80 厘米，"
                            "近光实际照射距离 12160 厘米"));

    field("Text1")->clear();
    press();
    QCOMPARE(announcer->text(QAccessible::Name), missingData);
    field("Text1")->setText(QStringLiteral("abc"));
    press();
    QCOMPARE(announcer->text(QAccessible::Name), QStringLiteral("离墙距离无效"));
}

void TestUi::announcesWholeRoundedResults_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("announced");

    QTest::newRow("low beam rounded in its label")
        << "12178.77"
        << "80"
        << "近光应调离地高度 -0.123487 厘米，远光应调离地高度 80 厘米，"
           "近光实际照射距离 12160 厘米";
    QTest::newRow("typed height cut in its label")
        << "1000"
        << "80.00000000001"
        << "近光应调离地高度 73.4211 厘米，远光应调离地高度 80.00000000001 厘米，"
           "近光实际照射距离 12160 厘米";
}

// A result too long for its label is announced whole, not as the label shows it.
void TestUi::announcesWholeRoundedResults()
{
    QFETCH(QString, distance);
    QFETCH(QString, height);
    field("Text1")->setText(distance);
    field("Text2")->setText(height);
    press();
    const bool cut = caption("Label6") != control<ResultLabel>("Label6")->wholeText() ||
                     caption("Label5") != control<ResultLabel>("Label5")->wholeText();
    QVERIFY(cut);
    const QAccessibleInterface *announcer =
        QAccessible::queryAccessibleInterface(form->findChild<QWidget *>("announcer"));
    QVERIFY(announcer);
    QTEST(announcer->text(QAccessible::Name), "announced");
}

// A field's text in pieces, as a screen reader asks for it: the piece at,
// before and after an offset, with its start and end.
void TestUi::answersTextPieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("side"); // -1 before, 0 at, 1 after
    QTest::addColumn<int>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    const int chr = QAccessible::CharBoundary, word = QAccessible::WordBoundary;
    const int sentence = QAccessible::SentenceBoundary, line = QAccessible::LineBoundary;
    QTest::newRow("word at the end is the last") << "1520" << 0 << word << 4 << "1520" << 0 << 4;
    QTest::newRow("word in a number") << "1520" << 0 << word << 2 << "1520" << 0 << 4;
    QTest::newRow("end as -1") << "1520" << 0 << word << -1 << "1520" << 0 << 4;
    QTest::newRow("line at 0") << "1520" << 0 << line << 0 << "1520" << 0 << 4;
    QTest::newRow("line at the end") << "1520" << 0 << line << 4 << "1520" << 0 << 4;
    QTest::newRow("paragraph") << "1520" << 0 << int(QAccessible::ParagraphBoundary) << 1 << "1520"
                               << 0 << 4;
    QTest::newRow("no boundary") << "1520" << 0 << int(QAccessible::NoBoundary) << 3 << "1520" << 0
                                 << 4;
    QTest::newRow("character") << "1520" << 0 << chr << 2 << "2" << 2 << 3;
    QTest::newRow("no character at the end") << "1520" << 0 << chr << 4 << "" << 4 << 4;
    QTest::newRow("character before the end") << "1520" << -1 << chr << 4 << "0" << 3 << 4;
    QTest::newRow("character before the start") << "1520" << -1 << chr << 0 << "" << 0 << 0;
    QTest::newRow("character after") << "1520" << 1 << chr << 1 << "2" << 2 << 3;
    QTest::newRow("nothing after the last") << "1520" << 1 << chr << 3 << "" << 4 << 4;
    QTest::newRow("no word before the only") << "1520" << -1 << word << 4 << "" << 0 << 0;
    QTest::newRow("no word after the only") << "1520" << 1 << word << 0 << "" << 4 << 4;
    QTest::newRow("no line before") << "1520" << -1 << line << 4 << "" << 0 << 0;
    QTest::newRow("no line after") << "1520" << 1 << line << 0 << "" << 4 << 4;
    QTest::newRow("second word at the end") << "65 5" << 0 << word << 4 << "5" << 3 << 4;
    QTest::newRow("blank before it") << "65 5" << -1 << word << 4 << " " << 2 << 3;
    QTest::newRow("blank after the first") << "65 5" << 1 << word << 0 << " " << 2 << 3;
    QTest::newRow("decimal number one word") << "65.5" << 0 << word << 4 << "65.5" << 0 << 4;
    QTest::newRow("sentence at the end") << "1520" << 0 << sentence << 4 << "1520" << 0 << 4;
    QTest::newRow("empty field") << "" << 0 << word << 0 << "" << 0 << 0;
    QTest::newRow("offset beyond") << "80" << 0 << word << 3 << "" << -1 << -1;
    // A pasted text with a line break: the break ends the first line.
    const QString twoLines = QStringLiteral("80\n90");
    QTest::newRow("line at the break") << twoLines << 0 << line << 2 << "80\n" << 0 << 3;
    QTest::newRow("line after the break") << twoLines << 0 << line << 3 << "90" << 3 << 5;
    QTest::newRow("line at the end after a break") << twoLines << 0 << line << 5 << "90" << 3 << 5;
    QTest::newRow("line before the second") << twoLines << -1 << line << 3 << "80\n" << 0 << 3;
    QTest::newRow("line after the first") << twoLines << 1 << line << 0 << "90" << 3 << 5;
    QTest::newRow("no line after the last") << twoLines << 1 << line << 4 << "" << 5 << 5;
    QTest::newRow("no line before the first") << twoLines << -1 << line << 1 << "" << 0 << 0;
}

void TestUi::answersTextPieces()
{
    QFETCH(QString, text);
    QFETCH(int, side);
    QFETCH(int, boundary);
    QFETCH(int, offset);

    field("Text1")->setText(text);
    QAccessibleTextInterface *accessible =
        QAccessible::queryAccessibleInterface(field("Text1"))->textInterface();
    QVERIFY(accessible);
    int start = -9, end = -9;
    const auto type = QAccessible::TextBoundaryType(boundary);
    const QString piece = side < 0   ? accessible->textBeforeOffset(offset, type, &start, &end)
                          : side > 0 ? accessible->textAfterOffset(offset, type, &start, &end)
                                     : accessible->textAtOffset(offset, type, &start, &end);
    QTEST(piece, "piece");
    QTEST(start, "start");
    QTEST(end, "end");
    // The text of the piece's range is the piece.
    QCOMPARE(accessible->text(start, end), piece);

    // One run without attributes covers the text, so that a screen reader
    // splitting the text by runs keeps every character.
    accessible->attributes(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, int(text.size())));
}

// A screen reader's edits of a field: delete a range, insert at an offset,
// replace a range, each range from its start to its end.
void TestUi::editsForScreenReaders_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end"); // unused by an insertion
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    QTest::newRow("delete inside") << "delete" << 1 << 3 << ""
                                   << "10";
    QTest::newRow("delete from the start") << "delete" << 0 << 2 << ""
                                           << "20";
    QTest::newRow("delete to the end") << "delete" << 2 << 4 << ""
                                       << "15";
    QTest::newRow("delete nothing") << "delete" << 2 << 2 << ""
                                    << "1520";
    QTest::newRow("insert inside") << "insert" << 2 << 0 << "5."
                                   << "155.20";
    QTest::newRow("insert at the start") << "insert" << 0 << 0 << "-"
                                         << "-1520";
    QTest::newRow("insert at the end") << "insert" << 4 << 0 << ".5"
                                       << "1520.5";
    QTest::newRow("replace inside") << "replace" << 1 << 3 << "8"
                                    << "180";
    QTest::newRow("replace to the end") << "replace" << 2 << 4 << "00"
                                        << "1500";
    QTest::newRow("replace nothing, an insertion") << "replace" << 4 << 4 << "0"
                                                   << "15200";
    // Outside the text or out of order: nothing changes, nothing is padded.
    constexpr int intMin = std::numeric_limits<int>::min();
    constexpr int intMax = std::numeric_limits<int>::max();
    QTest::newRow("insert at INT_MAX") << "insert" << intMax << 0 << "1"
                                       << "1520";
    QTest::newRow("insert at 10^8") << "insert" << 100'000'000 << 0 << "1"
                                    << "1520";
    QTest::newRow("insert before the start") << "insert" << -1 << 0 << "1"
                                             << "1520";
    QTest::newRow("delete from INT_MIN to INT_MAX") << "delete" << intMin << intMax << ""
                                                    << "1520";
    QTest::newRow("delete backwards") << "delete" << 3 << 1 << ""
                                      << "1520";
    QTest::newRow("delete past the end") << "delete" << 2 << 5 << ""
                                         << "1520";
    QTest::newRow("replace to -1") << "replace" << 2 << -1 << "x"
                                   << "1520";
    QTest::newRow("replace past the end") << "replace" << 2 << intMax << "x"
                                          << "1520";
}

void TestUi::editsForScreenReaders()
{
    QFETCH(QString, operation);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, text);
    field("Text1")->setText(QStringLiteral("1520"));
    QAccessibleEditableTextInterface *editable =
        QAccessible::queryAccessibleInterface(field("Text1"))->editableTextInterface();
    QVERIFY(editable);
    if (operation == u"delete")
        editable->deleteText(start, end);
    else if (operation == u"insert")
        editable->insertText(start, text);
    else
        editable->replaceText(start, end, text);
    QTEST(field("Text1")->text(), "result");
}

void TestUi::answersHostileOffsets_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a field") << "Text1";
    QTest::newRow("a result") << "Label17";
    QTest::newRow("a caption") << "Label16";
    QTest::newRow("the wrapped notice") << "Label13";
}

// Offsets at the ends of the int range, around the text's ends and out of
// order: every text call answers within the text, or with nothing.
void TestUi::answersHostileOffsets()
{
    QFETCH(QString, name);
    field("Text1")->setText(QStringLiteral("1520"));
    field("Text2")->setText(QStringLiteral("80"));
    press();
    QAccessibleInterface *accessible =
        QAccessible::queryAccessibleInterface(control<QWidget>(qPrintable(name)));
    QAccessibleTextInterface *text = accessible->textInterface();
    QVERIFY(text);
    const QString whole = accessible->text(QAccessible::Value);
    const int count = text->characterCount();
    QCOMPARE(count, int(whole.size()));
    constexpr int intMin = std::numeric_limits<int>::min();
    constexpr int intMax = std::numeric_limits<int>::max();
    const int offsets[] = {intMin, intMin + 1, -3,        -2,         -1,    0,
                           1,      count,      count + 1, intMax - 1, intMax};

    QCOMPARE(text->text(intMin, intMax), whole);
    QCOMPARE(text->text(3, 1), QString());
    QCOMPARE(text->text(intMax, intMin), QString());
    QCOMPARE(text->text(-5, 2), whole.left(2));
    for (const int offset : offsets) {
        for (int boundary = QAccessible::CharBoundary; boundary <= QAccessible::NoBoundary;
             ++boundary) {
            const auto type = QAccessible::TextBoundaryType(boundary);
            for (int side = 0; side < 3; ++side) {
                int start = -9, end = -9;
                const QString piece = side == 0 ? text->textBeforeOffset(offset, type, &start, &end)
                                      : side == 1
                                          ? text->textAtOffset(offset, type, &start, &end)
                                          : text->textAfterOffset(offset, type, &start, &end);
                const QString where = QStringLiteral("offset %1, boundary %2, side %3")
                                          .arg(offset)
                                          .arg(boundary)
                                          .arg(side);
                QVERIFY2((start == -1 && end == -1) || (0 <= start && start <= end && end <= count),
                         qPrintable(where));
                QVERIFY2(piece == text->text(start, end), qPrintable(where));
            }
        }
        if (offset < 0 || offset >= count)
            QVERIFY2(text->characterRect(offset).isNull(), qPrintable(QString::number(offset)));
        int start = -9, end = -9;
        text->attributes(offset, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, count));
    }

    text->setSelection(0, intMin, intMax);
    text->setCursorPosition(intMax);
    text->scrollToSubstring(intMin, intMax);
    text->addSelection(intMax, intMin);
    if (name == u"Text1") {
        QCOMPARE(field("Text1")->cursorPosition(), 0);
        text->setCursorPosition(intMax);
        QCOMPARE(field("Text1")->cursorPosition(), count);
        text->setSelection(0, intMin, intMax);
        QCOMPARE(field("Text1")->selectedText(), whole);
    }
    QCOMPARE(accessible->text(QAccessible::Value), whole);
}

void TestUi::boxesFieldCharactersAsDrawn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::newRow("digits") << "1520" << 4;
    QTest::newRow("right to left") << QStringLiteral("שלום 1520") << 0;
    QTest::newRow("mixed directions") << QStringLiteral("abאבcd") << 6;
    QTest::newRow("pairs of surrogates") << QStringLiteral("𝟏𝟓𝟐") << 0;
    QTest::newRow("across pieces, scrolled to the end") << QString(300, u'7') << 300;
    QTest::newRow("5,000 characters, at the start") << QString(5000, u'1') << 0;
}

// A field's character boxes on the screen are where the field draws the
// characters: a point inside a box's left and right edge is nearest to the
// caret positions on either side of that character, in either direction, with
// the text scrolled; both halves of a pair of surrogates share one box.
void TestUi::boxesFieldCharactersAsDrawn()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QLineEdit *edit = field("Text1");
    edit->setText(text);
    edit->setCursorPosition(caret);
    QAccessibleTextInterface *accessible =
        QAccessible::queryAccessibleInterface(edit)->textInterface();
    const QRect visible = edit->contentsRect().adjusted(2, 0, -2, 0);
    int boxed = 0;
    for (int offset = 0; offset < text.size(); ++offset) {
        const QRect box = accessible->characterRect(offset);
        const bool pair = text.at(offset).isHighSurrogate();
        if (pair)
            QCOMPARE(accessible->characterRect(offset + 1), box);
        const QRect local(edit->mapFromGlobal(box.topLeft()), box.size());
        if (!visible.contains(local))
            continue;
        QVERIFY2(box.width() >= 3, qPrintable(QString::number(offset)));
        const int y = local.center().y();
        const QSet<int> sides{edit->cursorPositionAt(QPoint(local.left() + 1, y)),
                              edit->cursorPositionAt(QPoint(local.right() - 1, y))};
        const QSet<int> expected{offset, offset + (pair ? 2 : 1)};
        // In a box 3 px wide (a space in some fonts) both points are one pixel.
        if (local.width() > 3)
            QCOMPARE(sides, expected);
        else
            QVERIFY(expected.contains(sides));
        QCOMPARE(accessible->offsetAtPoint(box.center()), edit->cursorPositionAt(local.center()));
        ++boxed;
        if (pair)
            ++offset;
    }
    QVERIFY(boxed >= std::min<qsizetype>(4, text.size() / 2));
}

// Every piece of every result at every offset, and a few exactly.
void TestUi::answersEveryOffsetOfResults()
{
    type("Text1", "1520");
    type("Text2", "80");
    press();
    for (const char *name : {"Label5", "Label6", "Label17"}) {
        QAccessibleTextInterface *accessible =
            QAccessible::queryAccessibleInterface(control<QWidget>(name))->textInterface();
        const QString text = accessible->text(0, accessible->characterCount());
        for (int offset = 0; offset <= text.size(); ++offset) {
            for (int boundary = QAccessible::CharBoundary; boundary <= QAccessible::NoBoundary;
                 ++boundary) {
                const auto type = QAccessible::TextBoundaryType(boundary);
                int start, end;
                const QString at = accessible->textAtOffset(offset, type, &start, &end);
                QCOMPARE(text.mid(start, end - start), at);
                QVERIFY(start <= offset && offset <= end);
                accessible->textBeforeOffset(offset, type, &start, &end);
                QVERIFY(end <= offset);
                accessible->textAfterOffset(offset, type, &start, &end);
                QVERIFY(start >= offset);
            }
        }
    }
    QAccessibleTextInterface *reach =
        QAccessible::queryAccessibleInterface(control<QWidget>("Label17"))->textInterface();
    int start, end;
    QCOMPARE(reach->textAtOffset(5, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("12160"));
    QCOMPARE(std::pair(start, end), std::pair(0, 5));
    QCOMPARE(reach->textAtOffset(0, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("12160"));
}

void TestUi::readsLabelsAsText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("a caption") << "Label4"
                               << "近光应调离地高度";
    QTest::newRow("a unit") << "Label10"
                            << "CM";
    QTest::newRow("the status line") << "Label11"
                                     << "请输入数据";
    QTest::newRow("the wrapped notice")
        << "Label13"
        << "Velarin 项目是一个开源小工具，帮助车主在墙前自行调校大灯。";
}

// The window's own labels are read as text, named by it, each character's box
// where the label draws it, on whichever of its lines; so say-all reads them
// between the fields and results.
void TestUi::readsLabelsAsText()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    press(); // the status line says the fields are empty
    auto *label = control<QLabel>(qPrintable(name));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
    QCOMPARE(accessible->role(), QAccessible::StaticText);
    QCOMPARE(accessible->text(QAccessible::Name), text);
    QAccessibleTextInterface *readable = accessible->textInterface();
    QVERIFY(readable);
    QCOMPARE(readable->text(0, readable->characterCount()), text);
    QVERIFY(accessible->state().readOnly);

    const QImage pixels = label->grab().toImage();
    const QColor background = label->palette().color(QPalette::Window);
    const QPoint origin = label->mapToGlobal(QPoint(0, 0));
    QList<QRect> boxes;
    QSet<int> tops;
    for (int offset = 0; offset < text.size(); ++offset) {
        const QRect box = readable->characterRect(offset);
        const QString where = QStringLiteral("%1 at %2").arg(text).arg(offset);
        const QRect local = box.translated(-origin);
        QVERIFY2(!box.isEmpty() || text.at(offset).isSpace(), qPrintable(where));
        QVERIFY2(label->rect().contains(local), qPrintable(where));
        if (text.at(offset).isSpace())
            continue;
        for (const QRect &other : boxes)
            QVERIFY2(other.intersected(box).width() <= 1, qPrintable(where));
        boxes << box;
        tops << local.top();
        bool ink = false;
        for (int x = local.left(); x <= local.right(); ++x)
            for (int y = local.top(); y <= local.bottom(); ++y)
                ink = ink || pixels.pixelColor(x, y) != background;
        QVERIFY2(ink, qPrintable(where));
        QCOMPARE(readable->offsetAtPoint(box.center()), offset);
    }
    // The notice wraps within its box where it is wider than the box (as in
    // Debian's fonts; not in every font); the others stand on one line.
    const bool wider =
        QFontMetricsF(label->font()).horizontalAdvance(text) > label->contentsRect().width();
    QCOMPARE(tops.size() > 1, name == u"Label13" && wider);
    if (name == u"Label13")
        qInfo("the notice stands on %d lines", int(tops.size()));
    QVERIFY(readable->characterRect(int(text.size())).isNull());
    QCOMPARE(readable->offsetAtPoint(origin + QPoint(label->width() + 5, 0)), -1);
}

// Choosing a method says whether the reach field showed or went, in the words
// of its caption.
void TestUi::announcesReachRow()
{
    QAccessibleInterface *announcer =
        QAccessible::queryAccessibleInterface(form->findChild<QWidget *>("announcer"));
    choose("Option2");
    QCOMPARE(announcer->text(QAccessible::Name), QStringLiteral("已显示需要的照射距离"));
    choose("Option1");
    QCOMPARE(announcer->text(QAccessible::Name), QStringLiteral("已隐藏需要的照射距离"));
}

// A result can be selected with the mouse for copying, and still takes no
// part in the keyboard's tab order.
void TestUi::letsResultsBeSelected()
{
    type("Text1", "1520");
    type("Text2", "80");
    press();
    for (const char *name : {"Label5", "Label6", "Label17"}) {
        QLabel *label = control<QLabel>(name);
        QVERIFY2(label->textInteractionFlags() & Qt::TextSelectableByMouse, name);
        QCOMPARE(label->focusPolicy(), Qt::ClickFocus);
        QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(3, label->height() / 2));
        QCOMPARE(label->selectedText(), static_cast<ResultLabel *>(label)->shownText());
    }
}

void TestUi::copiesWhatIsHighlighted_data()
{
    QTest::addColumn<QStringList>("selected"); // controls selected in turn, with the mouse
    QTest::addColumn<QString>("focused");      // where the focus ends
    QTest::addColumn<QString>("copied");       // what Ctrl+C leaves on the clipboard

    const QString untouched = QStringLiteral("before");
    QTest::newRow("a result after the distance") << QStringList{"Text1", "Label6"} << "Label6"
                                                 << "70";
    QTest::newRow("the distance after a result") << QStringList{"Label6", "Text1"} << "Text1"
                                                 << "1520";
    QTest::newRow("a result after another") << QStringList{"Label6", "Label17"} << "Label17"
                                            << "12160";
    QTest::newRow("计算结果 after a result and the height")
        << QStringList{"Label5", "Text2", "Command1"} << "Command1" << untouched;
}

// A selection made with the mouse takes the focus and leaves the only
// highlight in the window; Ctrl+C copies what is highlighted, and on 计算结果,
// with nothing highlighted, copies nothing and raises no box.
void TestUi::copiesWhatIsHighlighted()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, focused);
    type("Text1", "1520");
    type("Text2", "80");
    press();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    MessageBoxWatcher boxes;
    for (const QString &name : selected) {
        QWidget *widget = form->findChild<QWidget *>(name);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(3, widget->height() / 2));
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        else if (qobject_cast<QLabel *>(widget))
            QTest::mouseDClick(widget, Qt::LeftButton, {}, QPoint(3, widget->height() / 2));
    }
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);

    QStringList highlighted;
    for (const char *name : {"Text1", "Text2", "Label5", "Label6", "Label17"}) {
        const QWidget *widget = control<QWidget>(name);
        const auto *edit = qobject_cast<const QLineEdit *>(widget);
        if (edit ? edit->hasSelectedText() : static_cast<const QLabel *>(widget)->hasSelectedText())
            highlighted << QString::fromLatin1(name);
    }
    QCOMPARE(highlighted,
             focused == QLatin1StringView("Command1") ? QStringList() : QStringList{focused});

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    QTEST(QGuiApplication::clipboard()->text(), "copied");
    QCOMPARE(boxes.seen.size(), 0);
}

void TestUi::showsResultsOnOneLine_data()
{
    QTest::addColumn<bool>("requiredReach");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("reach");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<bool>("typed"); // shown as typed, so cut with "…" rather than rounded

    QTest::newRow("fits whole") << false << "1520"
                                << "80"
                                << ""
                                << "Label6"
                                << "70" << false;
    QTest::newRow("rounding left over at a required reach") << true << "1000"
                                                            << "77.7"
                                                            << "1000"
                                                            << "Label6"
                                                            << "2.84495E-15" << false;
    QTest::newRow("rounded to five digits") << false << "12178.77"
                                            << "80"
                                            << ""
                                            << "Label6"
                                            << "-0.123487" << false;
    // The widest number a result label must hold, "-2E-307" at one digit.
    // -0.1191447…: its 6-digit text -0.119145 would narrow to -0.11915.
    QTest::newRow("narrowed from the exact number") << false << "12178.11"
                                                    << "80"
                                                    << ""
                                                    << "Label6"
                                                    << "-0.119145" << false;
    QTest::newRow("widest short form") << false << "2.7e-305"
                                       << "0"
                                       << ""
                                       << "Label6"
                                       << "-1.77632E-307" << false;
    QTest::newRow("just short of the reach") << false << "12159.99"
                                             << "80"
                                             << ""
                                             << "Label6"
                                             << "6.57895E-05" << false;
    QTest::newRow("wall beyond the double range") << false << "1e308"
                                                  << "80"
                                                  << ""
                                                  << "Label6"
                                                  << "-6.57895E+305" << false;
    QTest::newRow("huge reach") << false << "1520"
                                << "1e300"
                                << ""
                                << "Label17"
                                << "1.52E+302" << false;
    QTest::newRow("long typed reach") << true << "1000"
                                      << "70"
                                      << "12345.6789012"
                                      << "Label17"
                                      << "12345.6789012" << true;
    QTest::newRow("long typed height") << false << "1000"
                                       << "80.00000000001"
                                       << ""
                                       << "Label5"
                                       << "80.00000000001" << true;
}

// A result that does not fit its label on one line is shown rounded to the
// most significant digits that fit, or, shown as typed, as its start and "…";
// its whole text is the tooltip.
void TestUi::showsResultsOnOneLine()
{
    QFETCH(bool, requiredReach);
    QFETCH(QString, distance);
    QFETCH(QString, height);
    QFETCH(QString, reach);
    QFETCH(QString, label);
    QFETCH(QString, whole);
    QFETCH(bool, typed);
    if (requiredReach)
        choose("Option2");
    field("Text1")->setText(distance);
    field("Text2")->setText(height);
    field("Text3")->setText(reach);
    press();
    QCOMPARE(caption("Label11"), QString());

    const auto *result = form->findChild<ResultLabel *>(label);
    QVERIFY(result);
    QCOMPARE(result->wholeText(), whole);
    const QFontMetricsF metrics(result->font());
    const auto fits = [&](const QString &text) {
        return metrics.horizontalAdvance(text) <= result->contentsRect().width();
    };
    const QString shown = result->shownText();
    QVERIFY2(fits(shown), qPrintable(shown));
    QVERIFY(!result->wordWrap());
    if (fits(whole)) {
        QCOMPARE(shown, whole);
        QCOMPARE(result->toolTip(), QString());
        return;
    }
    QCOMPARE(shownToolTip(result), whole);
    if (typed) {
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(whole.startsWith(shown.chopped(1)));
        return;
    }
    // The exact value in fewer significant digits: the most that fit.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const AimMethod method = requiredReach ? AimMethod::RequiredReach : AimMethod::StandardSlope;
    const AimValue exact = label == QLatin1StringView("Label6")
                               ? lowBeamHeight(method, height, distance, reach)
                               : lowBeamReach(height);
    QVERIFY(exact);
    const double value = exact.value;
    int digits = 6;
    while (digits > 1 && !fits(locale.toString(value, 'g', digits)))
        --digits;
    QCOMPARE(shown, locale.toString(value, 'g', digits));
    QVERIFY(digits < 6);
}

// A million characters in a field: the label holds what it can show, the
// tooltip and the screen reader a bounded start of the whole text.
void TestUi::boundsHugeResults()
{
    const QString huge(1'000'000, QChar(u'1'));
    field("Text1")->setText(QStringLiteral("1520"));
    field("Text2")->setText(huge);
    press();
    const auto *result = control<ResultLabel>("Label5");
    QCOMPARE(result->wholeText().size(), huge.size());
    QVERIFY(result->shownText().size() < 40);
    QVERIFY(result->shownText().endsWith(QChar(0x2026)));
    QCOMPARE(shownToolTip(result), huge.left(300) + QChar(0x2026));
    QCOMPARE(result->spokenText(), shownToolTip(result));
    QVERIFY(form->grab().width() > 0); // and it paints
}

void TestUi::showsTypedTextsLiterally_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tip"); // the tooltip as it reads once shown

    const QString digits(40, QChar(u'1')); // more than a label holds
    const auto row = [&](const char *name, const QString &typed) {
        QTest::newRow(name) << typed << typed;
    };
    row("image of an endless file", QStringLiteral("<img src=\"/dev/zero\">") + digits);
    row("image of a pipe", QStringLiteral("<img src=\"/tmp/velarin-fifo\">") + digits);
    row("bold", QStringLiteral("<b>80</b>") + digits);
    row("link", QStringLiteral("<a href=\"https://example.org\">80</a>") + digits);
    row("rich text marker", QStringLiteral("<qt>80") + digits);
    row("entities", QStringLiteral("&amp;&lt;&#x31;&nbsp;") + digits);
    row("right-to-left override", QChar(0x202E) + QStringLiteral("80") + digits);
    row("isolates and marks", QStringLiteral("\u2067\u200F80\u2069") + digits);
    row("lone high surrogate", QStringLiteral("80") + QChar(0xD800) + digits);
    row("lone low surrogate", QStringLiteral("80") + QChar(0xDC00) + digits);
    row("NUL", QStringLiteral("80") + QChar(0) + digits);
    row("length-variant separator", QStringLiteral("1") + QChar(0x9C) + digits);
    // Breaks, which Qt's rich text shows as a new line or a space.
    QTest::newRow("frame start") << QStringLiteral("80\uFDD0") + digits
                                 << QStringLiteral("80\n") + digits;
    QTest::newRow("frame end") << QStringLiteral("80\uFDD1") + digits
                               << QStringLiteral("80\n") + digits;
    QTest::newRow("line separator")
        << QStringLiteral("80\u2028") + digits << QStringLiteral("80 ") + digits;
    QTest::newRow("paragraph separator")
        << QStringLiteral("80\u2029") + digits << QStringLiteral("80 ") + digits;
    QTest::newRow("line feed") << QStringLiteral("80\n") + digits
                               << QStringLiteral("80\n") + digits;
    // The tooltip's limit: 300 characters whole, a longer text's first 300
    // and "…", never half of a pair of surrogates.
    const QString markup300 = QStringLiteral("<b>") + QString(297, QChar(u'1'));
    row("300 characters", markup300);
    QTest::newRow("301 characters") << markup300 + u'2' << markup300 + QChar(0x2026);
    const QString pairAtLimit = QString(299, QChar(u'1')) + QStringLiteral("\U0001D7CF");
    QTest::newRow("pair of surrogates across the limit")
        << pairAtLimit << QString(299, QChar(u'1')) + QChar(0x2026);
}

// A height typed with markup, entities or characters that Qt's text treats
// specially is shown by the high-beam result as the characters typed: the
// label holds plain text on one line, its tooltip shows the text without
// reading any file, and screen readers get the text itself.
void TestUi::showsTypedTextsLiterally()
{
    QFETCH(QString, typed);
    field("Text1")->setText(QStringLiteral("1520x")); // fails, so the height shows as typed
    field("Text2")->setText(typed);
    press();
    // The height, read first, or else the distance is no number.
    const QStringList failed{QStringLiteral("离地高度无效"), QStringLiteral("离墙距离无效")};
    QVERIFY2(failed.contains(caption("Label11")), qPrintable(caption("Label11")));
    QCOMPARE(control<QLabel>("Label11")->textFormat(), Qt::PlainText);
    auto *result = control<ResultLabel>("Label5");
    QCOMPARE(result->wholeText(), typed);

    QCOMPARE(result->textFormat(), Qt::PlainText);
    QCOMPARE(result->text(), result->shownText());
    const QString shown = result->shownText();
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY(typed.startsWith(shown.chopped(1)));
    QLabel oneLine(QStringLiteral("8"));
    oneLine.setTextFormat(Qt::PlainText);
    oneLine.setTextInteractionFlags(result->textInteractionFlags());
    oneLine.setFont(result->font());
    // One line, though a fallback font for a character may make it taller.
    QVERIFY2(result->sizeHint().height() < oneLine.sizeHint().height() * 3 / 2,
             qPrintable(QString::number(result->sizeHint().height())));

    QFETCH(QString, tip);
    ToolTipDocument shownTip(result->toolTip());
    QCOMPARE(shownTip.toPlainText(), tip);
    QCOMPARE(shownTip.loads, 0);

    // The longer rows read as their tooltips do, cut at 300 characters.
    const QString spoken = typed.size() <= 300 ? typed : tip;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(result);
    QCOMPARE(accessible->text(QAccessible::Value), spoken);
    QAccessibleTextInterface *text = accessible->textInterface();
    QCOMPARE(text->text(0, text->characterCount()), spoken);
}

void TestUi::copiesWholeResult_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QString>("height");

    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    QTest::newRow("zh_CN, typed height") << chinese << "Label5" << 1000.0 << "80.00000000001";
    QTest::newRow("zh_CN, rounded low beam") << chinese << "Label6" << 12178.77 << "80";
    QTest::newRow("ar_EG, typed height")
        << arabic << "Label5" << 1000.0 << arabic.toString(80.00000000001, 'g', 13);
    // The label has room for the widest short forms of the locale: a result
    // with an exponent is what it rounds.
    QTest::newRow("ar_EG, rounded low beam") << arabic << "Label6" << 1.2345678e16 << "80";
}

// 复制 copies the whole result as calculated, in any locale, with none of the
// direction marks that isolate it in its label.
void TestUi::copiesWholeResult()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, label);
    QFETCH(double, distance);
    QFETCH(QString, height);
    const QLocale saved;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    field("Text1")->setText(locale.toString(distance, 'g', 7));
    field("Text2")->setText(height);
    press();
    QCOMPARE(caption("Label11"), QString());
    auto *result = control<ResultLabel>(qPrintable(label));
    QVERIFY(result->shownText() != result->wholeText());
    QGuiApplication::clipboard()->clear();
    QTimer::singleShot(50, [] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            QCOMPARE(menu->actions().size(), 1);
            QCOMPARE(menu->actions().first()->text(), QStringLiteral("复制"));
            menu->actions().first()->trigger();
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                            result->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(result, &event);
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied, result->wholeText());
    for (const char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
        QVERIFY2(!copied.contains(QChar(mark)), qPrintable(copied));
    if (label == QLatin1StringView("Label5"))
        QCOMPARE(copied, height);
    else
        QCOMPARE(copied, locale.toString(80 - distance * 5 / 760, 'g', 6));
}

// A number locale that writes right to left: a result shows its sign and
// exponent where that locale puts them, as a right-to-left isolate would show
// them, and what leaves the window is the number alone: no isolate or other
// direction character in 复制, in a selection copied with Ctrl+C (which a drag
// carries too), or in what a screen reader reads. A number that fits has no tooltip.
void TestUi::copiesRightToLeftNumbersPlain_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("reach");
    QTest::addColumn<double>("lowBeam");

    // Inputs in each locale's own forms, which every Qt release reads.
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    QTest::newRow("ar_EG, required reach") << arabic << arabic.toString(1) << arabic.toString(0.01)
                                           << arabic.toString(1e-300) << -1e298;
    // No strong right-to-left letter in it: only the direction puts its sign
    // and exponent where the locale reads them.
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    QTest::newRow("fa_IR, standard slope")
        << persian << persian.toString(0) << persian.toString(1e-298) << QString() << 1e-298;
}

void TestUi::copiesRightToLeftNumbersPlain()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, reach);
    QFETCH(double, lowBeam);
    const QLocale saved;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    form = std::make_unique<Form1>();
    form->show();
    if (!reach.isEmpty())
        choose("Option2");
    QFETCH(QString, distance);
    QFETCH(QString, height);
    field("Text1")->setText(distance);
    field("Text2")->setText(height);
    field("Text3")->setText(reach);
    press();
    auto *result = control<ResultLabel>("Label6");
    const QString number = QLocale().toString(lowBeam, 'g', 6);
    QCOMPARE(result->wholeText(), number);
    QCOMPARE(result->shownText(), number);
    QCOMPARE(result->toolTip(), QString());
    QCOMPARE(result->spokenText(), number);

    QLabel isolated(QChar(0x2067) + number + QChar(0x2069));
    isolated.setTextFormat(Qt::PlainText);
    isolated.setAlignment(result->alignment());
    isolated.setTextInteractionFlags(Qt::TextSelectableByMouse);
    isolated.setFont(result->font());
    isolated.resize(result->size());
    QCOMPARE(result->grab().toImage().convertToFormat(QImage::Format_RGB32),
             isolated.grab().toImage().convertToFormat(QImage::Format_RGB32));

    const auto plain = [](const QString &text) {
        for (const QChar c : text)
            if (c.unicode() >= 0x2066 && c.unicode() <= 0x2069)
                return false;
        return !text.isEmpty();
    };
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    QTimer::singleShot(50, [] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menu->actions().first()->trigger();
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                            result->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(result, &event);
    QCOMPARE(clipboard->text(), number);

    clipboard->clear();
    QTest::mouseDClick(result, Qt::LeftButton, {}, QPoint(3, result->height() / 2));
    QVERIFY2(plain(result->selectedText()), qPrintable(result->selectedText()));
    QTest::keyClick(result, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(result, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), number);
    QVERIFY(plain(clipboard->text()));
    QCOMPARE(toNumber(clipboard->text()), std::optional(lowBeam));
}

void TestUi::showsReadableNumbersAtRangeLimit_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("height");
    const std::pair<const char *, QLocale> locales[] = {
        {"C", QLocale::c()},
        {"zh_CN", QLocale(QLocale::Chinese, QLocale::China)},
        {"de_DE", QLocale(QLocale::German, QLocale::Germany)},
        {"ar_EG", QLocale(QLocale::Arabic, QLocale::Egypt)},
        {"fa_IR", QLocale(QLocale::Persian, QLocale::Iran)},
    };
    // Each of six digits, as many as a result shows, so that its whole text is
    // too long for the label in any font (a Persian 1.5e308 fits where its
    // decimal mark is narrow). The first rounds down to fewer digits; the
    // others, rounded to nearest in two digits, would be beyond the double
    // range.
    for (const auto &[name, locale] : locales)
        for (const double height : {1.50001e308, 1.79768e308, 1.79769e308, -1.79769e308})
            QTest::addRow("%s, %g", name, height) << locale << height;
}

// A result near the top of the double range, too long for its label, is shown
// in a text that reads back as a number no larger than the result, in every
// locale, while 复制 and the tooltip keep the whole text.
void TestUi::showsReadableNumbersAtRangeLimit()
{
    QFETCH(QLocale, locale);
    QFETCH(double, height);
    const QLocale saved;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    form = std::make_unique<Form1>();
    form->show();
    choose("Option2");
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    field("Text1")->setText(locale.toString(0));
    field("Text2")->setText(locale.toString(height, 'g', 17));
    field("Text3")->setText(locale.toString(1));
    press();
    QCOMPARE(caption("Label11"), QString());
    const auto *result = control<ResultLabel>("Label6");
    QCOMPARE(toNumber(result->wholeText()), std::optional(height));
    const QString shown = result->shownText();
    QVERIFY(shown != result->wholeText());
    const std::optional<double> read = toNumber(shown);
    QVERIFY2(read, qPrintable(shown));
    QVERIFY2(std::abs(*read) <= std::abs(height), qPrintable(shown));
    QCOMPARE(shownToolTip(result), result->wholeText());
}

void TestUi::boxesResultCharactersAsDrawn_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("label");

    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    QTest::newRow("zh_CN, reach") << chinese << "1520"
                                  << "80"
                                  << "Label17";
    QTest::newRow("zh_CN, negative low beam") << chinese << "15200"
                                              << "70"
                                              << "Label6";
    QTest::newRow("ar_EG, exponent, right to left")
        << arabic << arabic.toString(0) << arabic.toString(1e-298) << "Label6";
    QTest::newRow("fa_IR, exponent, right to left")
        << persian << persian.toString(0) << persian.toString(-1e-298) << "Label6";
    QTest::newRow("typed pairs of surrogates")
        << chinese << "x" << QStringLiteral("𝟖𝟎") << "Label5";
}

// A result's character boxes are where its label draws them: inside the
// label, apart from each other, each over ink, in either direction; the
// point at a box's centre is that character's offset.
void TestUi::boxesResultCharactersAsDrawn()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, label);
    const QLocale saved;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    form = std::make_unique<Form1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QFETCH(QString, distance);
    QFETCH(QString, height);
    field("Text1")->setText(distance);
    field("Text2")->setText(height);
    press();
    auto *result = control<ResultLabel>(qPrintable(label));
    const QString shown = result->shownText();
    QCOMPARE(shown, result->wholeText());
    QAccessibleTextInterface *accessible =
        QAccessible::queryAccessibleInterface(result)->textInterface();
    const QImage pixels = result->grab().toImage();
    const QColor background = pixels.pixelColor(pixels.width() - 1, pixels.height() - 1);
    const QPoint origin = result->mapToGlobal(QPoint(0, 0));
    QList<QRect> boxes;
    for (int offset = 0; offset < shown.size(); ++offset) {
        const QRect box = accessible->characterRect(offset);
        const QString where = QStringLiteral("%1 at %2").arg(shown).arg(offset);
        QVERIFY2(!box.isNull(), qPrintable(where));
        const QRect local = box.translated(-origin);
        QVERIFY2(result->rect().contains(local), qPrintable(where));
        if (shown.at(offset).isLowSurrogate()) {
            QCOMPARE(box, boxes.last());
            continue;
        }
        if (box.width() == 0) // a direction mark
            continue;
        // Apart, but for the pixel that two boxes ending inside it share.
        for (const QRect &other : boxes)
            QVERIFY2(other.intersected(box).width() <= 1, qPrintable(where));
        boxes << box;
        bool ink = false;
        for (int x = local.left(); x <= local.right(); ++x)
            for (int y = local.top(); y <= local.bottom(); ++y)
                ink = ink || pixels.pixelColor(x, y) != background;
        QVERIFY2(ink, qPrintable(where));
        QCOMPARE(accessible->offsetAtPoint(box.center()), offset);
    }
    QVERIFY(accessible->characterRect(int(shown.size())).isNull());
    // Where Arabic letters write the exponent, it stands left of the first digit.
    if (shown.contains(QChar(0x0627))) {
        const qsizetype digit =
            std::ranges::find_if(shown, [](QChar c) { return c.isDigit(); }) - shown.begin();
        QVERIFY(accessible->characterRect(int(shown.size() - 1)).right() <
                accessible->characterRect(int(digit)).left());
    }
}

void TestUi::holdsWidestShortNumbers_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China);
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("ar_EG") << QLocale(QLocale::Arabic, QLocale::Egypt);
    QTest::newRow("fa_IR") << QLocale(QLocale::Persian, QLocale::Iran);
}

// Every result of one significant digit, of either sign and any exponent,
// stands whole in a result label, and no glyph of the widest of them loses
// any part of a pixel at the label's edge. Also run at QT_SCALE_FACTOR 1.25,
// where glyphs fall on fractions of a pixel.
void TestUi::holdsWidestShortNumbers()
{
    QFETCH(QLocale, locale);
    const QLocale saved;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    form = std::make_unique<Form1>();
    form->show();
    auto *result = control<ResultLabel>("Label6");
    const QFontMetricsF metrics(result->font());

    QMultiMap<qreal, std::pair<QString, double>> forms; // by width
    for (const int sign : {1, -1})
        for (int digit = 1; digit <= 9; ++digit)
            for (int exponent = -324; exponent <= 308; ++exponent) {
                const double value = double(sign * digit * std::pow(10.0L, exponent));
                if (std::isfinite(value) && value != 0) {
                    const QString text = toText(value, 1);
                    forms.insert(metrics.horizontalAdvance(text), {text, value});
                }
            }
    QVERIFY(forms.size() > 11000);
    QVERIFY2(forms.lastKey() <= result->contentsRect().width(),
             qPrintable(QStringLiteral("%1 px in %2 px")
                            .arg(forms.lastKey())
                            .arg(result->contentsRect().width())));

    // The same label twice as wide shows the same text: any ink beyond the
    // narrow label's edge is a glyph it would cut.
    ResultLabel wide;
    wide.setFont(result->font());
    wide.resize(2 * result->width(), result->height());
    const qreal ratio = result->devicePixelRatioF();
    const int edge = int(std::ceil(result->width() * ratio));
    auto widest = std::prev(forms.end());
    for (int n = 0; n < 20; ++n, --widest) {
        const auto &[text, value] = widest.value();
        result->showNumber(text, value);
        QCOMPARE(result->shownText(), text);
        wide.showNumber(text, value);
        const QImage image = wide.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb background = image.pixel(image.width() - 1, 0);
        for (int x = edge; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                QVERIFY2(image.pixel(x, y) == background,
                         qPrintable(QStringLiteral("%1 cut at x = %2").arg(text).arg(x)));
    }
}

void TestUi::survivesHostileInput_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("status");

    const QString badDistance = QStringLiteral("离墙距离无效"),
                  badHeight = QStringLiteral("离地高度无效");
    QTest::newRow("a million digits") << "1520" << QString(1000000, QChar(u'9')) << badHeight;
    QTest::newRow("a million Chinese characters")
        << QString(1000000, QChar(u'米')) << "80" << badDistance;
    QTest::newRow("NUL inside") << QStringLiteral("15") + QChar(0) + QStringLiteral("20") << "80"
                                << badDistance;
    QTest::newRow("lone high surrogate") << "1520" << QString(QChar(0xD800)) + "80" << badHeight;
    QTest::newRow("lone low surrogate") << "1520"
                                        << "80" + QString(QChar(0xDC00)) << badHeight;
    QTest::newRow("right-to-left mark") << "\u200F1520"
                                        << "80" << badDistance;
    QTest::newRow("right-to-left override") << "1520"
                                            << "\u202E08" << badHeight;
    QTest::newRow("full-width digits") << "１５２０"
                                       << "８０"
                                       << "";
}

// Text pasted into the fields bypasses the digit check; whatever it holds,
// the press gives its worded result or failure, and the height shows as pasted.
void TestUi::survivesHostileInput()
{
    QFETCH(QString, distance);
    QFETCH(QString, height);
    const auto paste = [&](const char *name, const QString &text) {
        QGuiApplication::clipboard()->setText(text);
        field(name)->setFocus();
        QTest::keyClick(field(name), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field(name)->text(), text);
    };
    MessageBoxWatcher boxes;
    paste("Text1", distance);
    paste("Text2", height);
    QCOMPARE(boxes.seen.size(), 0);
    press();
    QTEST(caption("Label11"), "status");
    const auto *highBeam = control<ResultLabel>("Label5");
    QCOMPARE(highBeam->wholeText(), height);
    QVERIFY(QFontMetricsF(highBeam->font()).horizontalAdvance(highBeam->shownText()) <=
            highBeam->width());
}

void TestUi::survivesThousandPresses()
{
    type("Text1", "1000");
    type("Text2", "70");
    type("Text3", "5000");
    for (int i = 0; i < 1000; ++i) {
        choose(i % 2 ? "Option2" : "Option1");
        press();
        QCOMPARE(caption("Label6"), i % 2 ? QStringLiteral("56") : QStringLiteral("63.4211"));
    }
    QCOMPARE(caption("Label11"), QString());
}

void TestUi::fitsCaptionsAtFontSize_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("whileShown"); // the font changes under an open window

    QTest::newRow("desktop font") << 1.0 << false;
    QTest::newRow("font 1.4 times larger") << 1.4 << false;
    QTest::newRow("font twice as large") << 2.0 << false;
    QTest::newRow("font 1.6 times larger while open") << 1.6 << true;
    QTest::newRow("font twice as large while open") << 2.0 << true;
}

// Every caption stands inside its control, each one-line caption and every
// result on one line, the window grows with the font while keeping its
// proportions, and the car grows with it so the height arrow meets its headlamp.
void TestUi::fitsCaptionsAtFontSize()
{
    QFETCH(double, factor);
    QFETCH(bool, whileShown);
    const QFont standard = QApplication::font();
    const QSize standardSize = form->size();
    QFont font = standard;
    font.setPointSizeF(standard.pointSizeF() * factor);
    const auto restore = qScopeGuard([&] { QApplication::setFont(standard); });
    QApplication::setFont(font);
    QCoreApplication::processEvents(); // the font reaches an open window as an event
    if (!whileShown) {
        form = std::make_unique<Form1>();
        form->show();
    }
    QCOMPARE(form->font().pointSizeF(), font.pointSizeF());

    // Long results: a tiny required-reach height and a typed reach.
    choose("Option2");
    field("Text1")->setText(QStringLiteral("1000"));
    field("Text2")->setText(QStringLiteral("77.7"));
    field("Text3")->setText(QStringLiteral("1000.0000000000"));
    press();
    QCOMPARE(control<ResultLabel>("Label6")->wholeText(), QStringLiteral("2.84495E-15"));

    for (const QLabel *label : form->findChildren<QLabel *>()) {
        const auto *result = qobject_cast<const ResultLabel *>(label);
        const QString text = result ? result->shownText() : label->text();
        if (text.isEmpty())
            continue;
        const QRect needed = label->fontMetrics().boundingRect(
            QRect(0, 0, label->width(), 10000), Qt::AlignLeft | Qt::TextWordWrap, text);
        QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
                 qPrintable(label->objectName()));
        if (label->height() < 2 * label->fontMetrics().height()) {
            QVERIFY2(QFontMetricsF(label->font()).horizontalAdvance(text) <= label->width(),
                     qPrintable(label->objectName()));
        }
    }
    for (const char *name : {"Option1", "Option2", "Command1"}) {
        const QWidget *widget = control<QWidget>(name);
        QVERIFY2(widget->sizeHint().width() <= widget->width(), name);
    }
    // Every text the status line can show stands on its one line, though the
    // window measures them only after its first paint.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCoreApplication::processEvents();
    const QLabel *status = control<QLabel>("Label11");
    for (const QString &text : statusTexts())
        QVERIFY2(QFontMetricsF(status->font()).horizontalAdvance(text) <= status->width(),
                 qPrintable(text));
    const double scale = form->pixelsPerTwip();
    QVERIFY(scale >= 1.0 / 15);
    QVERIFY(form->width() >= qRound(standardSize.width() * factor * 0.9));
    QCOMPARE(form->width(), qRound(7350 * scale));
    QCOMPARE(form->height(), qRound(4440 * scale));

    const QPixmap car = control<QLabel>("Picture1")->pixmap();
    QCOMPARE(car.deviceIndependentSize().toSize(), (QSizeF(149, 52) * (scale * 15)).toSize());
    // The headlamp (pale yellow, at 139, 30 of the 149 x 52 picture) sits
    // left of the height arrow's shaft at twip x 2400.
    const QImage image = form->grab().toImage();
    const QPoint lamp(qRound(139 * scale * 15), qRound(480 * scale + 30 * scale * 15));
    const QColor pixel = image.pixelColor(lamp);
    QVERIFY2(pixel.red() > 230 && pixel.green() > 210 && pixel.blue() < 200,
             qPrintable(pixel.name()));
    QVERIFY(lamp.x() < qRound(2400 * scale));
}

// At four times the design size the window grows no more: a larger font then
// leaves every geometry as it was, and each result fits its label anew.
void TestUi::refitsResultsAtScaleCap()
{
    const QFont standard = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(standard); });
    QFont font = standard;
    font.setPointSizeF(standard.pointSizeF() * 5);
    QApplication::setFont(font);
    form = std::make_unique<Form1>();
    form->show();
    QCOMPARE(form->pixelsPerTwip(), 4.0 / 15);
    field("Text1")->setText(QStringLiteral("12178.77"));
    field("Text2")->setText(QStringLiteral("80"));
    press();
    const auto *result = control<ResultLabel>("Label6");
    const QString before = result->shownText();
    const QRect geometry = result->geometry();

    font.setPointSizeF(standard.pointSizeF() * 6);
    QApplication::setFont(font);
    QCoreApplication::processEvents();
    QCOMPARE(form->pixelsPerTwip(), 4.0 / 15);
    QCOMPARE(result->geometry(), geometry);
    const qreal shownWidth = QFontMetricsF(result->font()).horizontalAdvance(result->shownText());
    QVERIFY2(shownWidth <= result->contentsRect().width(),
             qPrintable(QStringLiteral("%1 is %2 px in %3 px")
                            .arg(result->shownText())
                            .arg(shownWidth)
                            .arg(result->contentsRect().width())));
    QVERIFY(result->shownText() != before);
}

void TestUi::drawsLinesAndRedTexts()
{
    type("Text1", "1520");
    press(); // the status line shows its red text
    const QImage image = form->grab().toImage();
    const auto at = [&](int x, int y) {
        return image.pixelColor(qRound(x * form->pixelsPerTwip()),
                                qRound(y * form->pixelsPerTwip()));
    };
    const QColor highlight = form->palette().color(QPalette::Highlight);
    const QColor text = form->palette().color(QPalette::WindowText);
    QCOMPARE(at(7080, 960), highlight); // wall, middle
    QCOMPARE(at(7030, 960), highlight); // wall, near its left edge (7005)
    QCOMPARE(at(7130, 960), highlight); // and its right edge (7155)
    QCOMPARE(at(7250, 960), form->palette().color(QPalette::Window));
    QCOMPARE(at(3600, 1920), highlight); // ground
    QCOMPARE(at(4500, 1680), text);      // distance arrow
    QCOMPARE(at(2400, 1140), text);      // height arrow
    QVERIFY(qRound(7155 * form->pixelsPerTwip()) < form->width());

    // Glyph edges are blended with the background, so look for pixels of a
    // red hue rather than for pure red alone; grey and black text has none.
    const auto hasRed = [&](const char *name) {
        const QWidget *label = control<QWidget>(name);
        if (label->palette().color(QPalette::WindowText) != QColor(255, 0, 0))
            return false;
        const QRect box = label->geometry();
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.red() >= 240 && pixel.green() == pixel.blue() && pixel.green() <= 150)
                    return true;
            }
        }
        return false;
    };
    QVERIFY(hasRed("Label11"));
    QVERIFY(hasRed("Label13"));
    QVERIFY(hasRed("Label14"));
    QVERIFY(!hasRed("Label1"));
    QVERIFY(!hasRed("Label12"));
}

// On Windows the inactive colour group's highlight is the window's background:
// the wall and the ground stay in the active highlight while another window
// (the box, another program) has the focus.
void TestUi::keepsLineColourWhileInactive()
{
    QPalette palette = form->palette();
    const QColor highlight(48, 150, 250);
    palette.setColor(QPalette::Active, QPalette::Highlight, highlight);
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Inactive, QPalette::Window));
    form->setPalette(palette);
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    activateWindow(other.windowHandle());
    QTRY_VERIFY(!form->isActiveWindow());
    const QImage image = form->grab().toImage();
    const auto at = [&](int x, int y) {
        return image.pixelColor(qRound(x * form->pixelsPerTwip()),
                                qRound(y * form->pixelsPerTwip()));
    };
    QCOMPARE(at(7080, 960), highlight);  // wall
    QCOMPARE(at(3600, 1920), highlight); // ground
}

// Moved onto a screen of twice the pixel density, the window draws the car in
// twice as many pixels, as sharp as at a font of twice the size, and back on
// the first screen as before. tst_ui runs on the offscreen platform's two
// screens of offscreen-two-screens.json, of scale 1 and 2.
void TestUi::followsScreenScale()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QVERIFY2(screens.size() == 2 && screens.at(1)->devicePixelRatio() == 2,
             "tst_ui runs on the offscreen screens of tests/offscreen-two-screens.json");
    const auto *picture = control<QLabel>("Picture1");
    const QPixmap first = picture->pixmap();
    QCOMPARE(first.devicePixelRatio(), 1.0);
    form->move(screens.at(1)->geometry().topLeft() + QPoint(50, 50));
    QTRY_COMPARE(form->screen(), screens.at(1));
    // The car follows the window's density there, as the platform gives it:
    // 2 under Qt 6.4's offscreen platform. Printed, since under Qt 6.8 the car
    // was seen to stay at 1 there.
    qInfo("the window's device pixel ratio on the second screen: %g", form->devicePixelRatioF());
    QTRY_COMPARE(picture->pixmap().devicePixelRatio(), form->devicePixelRatioF());
    if (form->devicePixelRatioF() != 2)
        return;
    const QSize twice = picture->pixmap().size();
    QVERIFY2(std::abs(twice.width() - 2 * first.width()) <= 1 &&
                 std::abs(twice.height() - 2 * first.height()) <= 1,
             qPrintable(QStringLiteral("%1x%2").arg(twice.width()).arg(twice.height())));
    form->move(screens.at(0)->geometry().topLeft() + QPoint(50, 50));
    QTRY_COMPARE(form->screen(), screens.at(0));
    QTRY_COMPARE(picture->pixmap().devicePixelRatio(), 1.0);
    QCOMPARE(picture->pixmap().size(), first.size());
}

QTEST_MAIN(TestUi)
#include "tst_ui.moc"
