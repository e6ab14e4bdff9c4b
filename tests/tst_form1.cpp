// Tests of the window, driven as a person would: its start, its tab order and
// the places of its controls, the press of 计算结果 with each method and its
// failures, the reach row of the method switch, the digit check of the keys
// typed and its box, the keys that press the button, Qt's texts in Chinese,
// the window fitted to the desktop's font, a look at the pixels of its lines
// and colours, and the car drawn at the screen's scale.

#include "calculate_aim.h"
#include "form1.h"
#include "form1_layout.h"
#include "result_label.h"
#include "velarin_version.h"
#include "window_test_support.h"
#include "window_words.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#ifndef Q_OS_WIN
#include <private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface_p.h>
#endif

#include <cmath>
#include <memory>
#include <span>

class TestForm1 : public WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpTestCase(); }
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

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

    void survivesHostileInput_data();
    void survivesHostileInput();
    void survivesThousandPresses();
    void keepsLongTextsCaretSteady_data();
    void keepsLongTextsCaretSteady();

    void fitsCaptionsAtFontSize_data();
    void fitsCaptionsAtFontSize();
    void refitsResultsAtScaleCap();
    void drawsLinesAndRedTexts();
    void keepsLineColourWhileInactive();
    void followsScreenScale();
};

// The icons wait for the window's first paint, then come in three sizes.
void TestForm1::setsIconsAfterFirstPaint()
{
    Form1 fresh;
    QCoreApplication::processEvents();
    QVERIFY(fresh.windowIcon().isNull());
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    QTRY_VERIFY(!fresh.windowIcon().isNull());
    QCOMPARE(fresh.windowIcon().availableSizes(), QList<QSize>({{16, 16}, {32, 32}, {64, 64}}));
}

void TestForm1::startsInStartState()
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

void TestForm1::movesFocusInTabOrder()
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
void TestForm1::placesValuesOnTheirCaptionsRows_data()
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

void TestForm1::placesValuesOnTheirCaptionsRows()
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
void TestForm1::showsEachResultBesideItsCaption_data()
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

void TestForm1::showsEachResultBesideItsCaption()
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

void TestForm1::calculatesWithEachMethod_data()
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

void TestForm1::calculatesWithEachMethod()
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

void TestForm1::keepsResultsOnMissingData()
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

void TestForm1::wordsFailures_data()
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
void TestForm1::wordsFailures()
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

void TestForm1::switchesReachRow()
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
void TestForm1::reachRowFollowsChosenMethod()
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

void TestForm1::movesFocusOffHiddenReachField()
{
    choose("Option2");
    field("Text3")->setFocus();
    QCOMPARE(QApplication::focusWidget(), field("Text3"));
    control<QRadioButton>("Option1")->click(); // as a shortcut would, without moving focus
    QVERIFY(!field("Text3")->isVisible());
    QVERIFY(QApplication::focusWidget());
    QVERIFY(QApplication::focusWidget()->isVisible());
}

void TestForm1::checksDigitKeys_data()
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

void TestForm1::checksDigitKeys()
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
            QCOMPARE(box.text, word(words::boxText));
            QCOMPARE(box.title, word(words::boxTitle));
            QCOMPARE(box.icon, QMessageBox::NoIcon);
            QCOMPARE(box.buttons, 1);
            // Described by its sentence beside Orca 48 alone (Qt 6.8): Orca 43
            // speaks the sentence's label, and would speak a description again.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
            const QString described = word(words::boxText);
#else
            const QString described;
#endif
            QCOMPARE(box.described, described);
            QCOMPARE(box.fieldText, before); // the warning comes before the key
        }
        QCOMPARE(edit->text(), after);
    }
}

void TestForm1::checksInputMethodCommits_data()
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
void TestForm1::checksInputMethodCommits()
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

void TestForm1::checksCommitsAsTheFieldTakesThem_data()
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
void TestForm1::checksCommitsAsTheFieldTakesThem()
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
void TestForm1::probesKeysWithoutTrace_data()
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

void TestForm1::probesKeysWithoutTrace()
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

void TestForm1::enterDoesNotPressButton()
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
void TestForm1::keysPressFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier);
}

void TestForm1::keysPressFocusedButton()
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
void TestForm1::showsBoxForRealWindowManagers()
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

void TestForm1::bringsBackBoxTakenAway_data()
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

void TestForm1::bringsBackBoxTakenAway()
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

void TestForm1::speaksQtTextsInChinese()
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

void TestForm1::keepsLongTextsCaretSteady_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<bool>("steady");

    QTest::newRow("as long as blinks") << qsizetype(10000) << false;
    QTest::newRow("one character longer") << qsizetype(10001) << true;
    QTest::newRow("ten million characters") << qsizetype(10000000) << true;
}

// A field laid out anew at each blink of its caret would keep the idle window
// busy with a long text: the caret stands still while such a field has the
// focus, and blinks again once the focus or the text is elsewhere.
void TestForm1::keepsLongTextsCaretSteady()
{
    QFETCH(qsizetype, length);
    QFETCH(bool, steady);
    QStyleHints *hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    QVERIFY(flashTime > 0);
    QLineEdit *distance = field("Text1");
    distance->setText(QString(length, QChar(u'1')));
    distance->setFocus();
    QCOMPARE(hints->cursorFlashTime(), steady ? 0 : flashTime);
    field("Text2")->setFocus();
    QCOMPARE(hints->cursorFlashTime(), flashTime);
    distance->setFocus();
    QCOMPARE(hints->cursorFlashTime(), steady ? 0 : flashTime);
    distance->setText(QStringLiteral("1520"));
    QCOMPARE(hints->cursorFlashTime(), flashTime);
    distance->setText(QString(length, QChar(u'1')));
    form.reset(); // a window closed with the caret still keeps no flash time of its own
    QCOMPARE(hints->cursorFlashTime(), flashTime);
}

void TestForm1::survivesHostileInput_data()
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
void TestForm1::survivesHostileInput()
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

void TestForm1::survivesThousandPresses()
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

void TestForm1::fitsCaptionsAtFontSize_data()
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
void TestForm1::fitsCaptionsAtFontSize()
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
void TestForm1::refitsResultsAtScaleCap()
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

void TestForm1::drawsLinesAndRedTexts()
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
void TestForm1::keepsLineColourWhileInactive()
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
// the first screen as before. tst_form1 runs on the offscreen platform's two
// screens of offscreen-two-screens.json, of scale 1 and 2.
void TestForm1::followsScreenScale()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QVERIFY2(screens.size() == 2 && screens.at(1)->devicePixelRatio() == 2,
             "tst_form1 runs on the offscreen screens of tests/offscreen-two-screens.json");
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

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
