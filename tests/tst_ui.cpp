// Tests of the window, driven as a person would: keys typed into the fields,
// clicks on the options and the button, message boxes closed as they open,
// and a look at the pixels of the drawn window.

#include "form1.h"
#include "result_label.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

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
        QString fieldText; // the field's text while the box was open
        Qt::WindowFlags flags;
        QSize minimumSize, maximumSize;
        QWidget *parent;
    };

    explicit MessageBoxWatcher(const QLineEdit *watched = nullptr) : field(watched)
    {
        connect(&timer, &QTimer::timeout, this, &MessageBoxWatcher::closeOpenBox);
        timer.start(5);
    }

    QList<Seen> seen;

private:
    void closeOpenBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        const QAbstractButton *ok = box->button(QMessageBox::Ok);
        seen.append({box->windowTitle(), box->text(), box->icon(), box->buttons().size(),
                     ok ? ok->text() : QString(), field ? field->text() : QString(),
                     box->windowFlags(), box->minimumSize(), box->maximumSize(),
                     box->parentWidget()});
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
    }

    const QLineEdit *field;
    QTimer timer;
};

const QString missingData = QStringLiteral("请输入数据");

} // namespace

class TestUi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsInStartState();
    void movesFocusInTabOrder();

    void calculatesWithEachMethod_data();
    void calculatesWithEachMethod();
    void keepsResultsOnMissingData();
    void wordsFailures_data();
    void wordsFailures();

    void switchesReachRow();
    void movesFocusOffHiddenReachField();

    void checksDigitKeys_data();
    void checksDigitKeys();
    void checksInputMethodCommits_data();
    void checksInputMethodCommits();
    void enterDoesNotPressButton();
    void showsBoxForRealWindowManagers();
    void speaksQtTextsInChinese();

    void namesControlsForScreenReaders_data();
    void namesControlsForScreenReaders();
    void letsResultsBeSelected();

    void survivesHostileInput_data();
    void survivesHostileInput();
    void survivesThousandPresses();

    void fitsCaptionsAtFontSize_data();
    void fitsCaptionsAtFontSize();
    void drawsLinesAndRedTexts();

private:
    template <typename T> T *control(const char *name)
    {
        T *found = form->findChild<T *>(QLatin1StringView(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QLineEdit *field(const char *name) { return control<QLineEdit>(name); }
    QString caption(const char *name) { return control<QLabel>(name)->text(); }
    void press() { QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton); }
    void choose(const char *option)
    {
        QTest::mouseClick(control<QRadioButton>(option), Qt::LeftButton);
    }
    // Typing through the keyboard, digits only, so no message box opens.
    void type(const char *name, const QString &digits) { QTest::keyClicks(field(name), digits); }

    std::unique_ptr<Form1> form;
};

void TestUi::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    installChineseQtTexts(); // as the program does
}

void TestUi::init()
{
    form = std::make_unique<Form1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestUi::cleanup()
{
    form.reset();
}

void TestUi::startsInStartState()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("Velarin V1.1"));
    QVERIFY(!form->windowIcon().isNull());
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

    QTest::newRow("distance not a number") << false << "abc"
                                           << "90"
                                           << ""
                                           << "请输入有效数值";
    QTest::newRow("height of blanks") << false << "1520"
                                      << " "
                                      << ""
                                      << "请输入有效数值";
    QTest::newRow("reach empty") << true << "1000"
                                 << "90"
                                 << ""
                                 << "请输入有效数值";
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
    QTest::newRow("digit") << "6" << int(Qt::Key_7) << "" << none << 0 << "67";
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
    const QPushButton *button = control<QPushButton>("Command1");
    QVERIFY(!button->isDefault());
    QVERIFY(!button->autoDefault());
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

    QTest::newRow("distance field") << "Text1"
                                    << "车子离墙距离"
                                    << "单位：厘米";
    QTest::newRow("height field") << "Text2"
                                  << "车灯离地高度"
                                  << "单位：厘米";
    QTest::newRow("reach field") << "Text3"
                                 << "需要的照射距离"
                                 << "单位：厘米";
    QTest::newRow("low-beam height") << "Label6"
                                     << "近光应调离地高度"
                                     << "厘米";
    QTest::newRow("high-beam height") << "Label5"
                                      << "远光应调离地高度"
                                      << "厘米";
    QTest::newRow("low-beam reach") << "Label17"
                                    << "近光实际照射距离"
                                    << "厘米";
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

    QAccessibleInterface *picture =
        QAccessible::queryAccessibleInterface(this->control<QWidget>("Picture1"));
    QVERIFY(picture);
    QVERIFY(picture->text(QAccessible::Description).contains(QStringLiteral("车")));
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
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(3, label->height() / 2));
        QCOMPARE(label->selectedText(), label->text());
    }
}

void TestUi::survivesHostileInput_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("status");

    const QString notANumber = QStringLiteral("请输入有效数值");
    QTest::newRow("a million digits") << "1520" << QString(1000000, QChar(u'9')) << notANumber;
    QTest::newRow("a million Chinese characters")
        << QString(1000000, QChar(u'米')) << "80" << notANumber;
    QTest::newRow("NUL inside") << QStringLiteral("15") + QChar(0) + QStringLiteral("20") << "80"
                                << notANumber;
    QTest::newRow("lone high surrogate") << "1520" << QString(QChar(0xD800)) + "80" << notANumber;
    QTest::newRow("lone low surrogate") << "1520"
                                        << "80" + QString(QChar(0xDC00)) << notANumber;
    QTest::newRow("right-to-left mark") << "\u200F1520"
                                        << "80" << notANumber;
    QTest::newRow("right-to-left override") << "1520"
                                            << "\u202E08" << notANumber;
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
    QVERIFY(highBeam->fontMetrics().horizontalAdvance(highBeam->text()) <= highBeam->width());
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
    QTest::newRow("desktop font") << 1.0;
    QTest::newRow("font 1.4 times larger") << 1.4;
}

// Every caption stands inside its control, each one-line caption on one line,
// and the window grows with the font while keeping its proportions.
void TestUi::fitsCaptionsAtFontSize()
{
    QFETCH(double, factor);
    const QFont standard = QApplication::font();
    const QSize standardSize = form->size();
    QFont font = standard;
    font.setPointSizeF(standard.pointSizeF() * factor);
    QApplication::setFont(font);
    const auto restore = qScopeGuard([&] { QApplication::setFont(standard); });
    form = std::make_unique<Form1>();
    form->show();

    for (const QLabel *label : form->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        const QRect needed = label->fontMetrics().boundingRect(
            QRect(0, 0, label->width(), 10000), Qt::AlignLeft | Qt::TextWordWrap, label->text());
        QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
                 qPrintable(label->objectName()));
        if (label->height() < 2 * label->fontMetrics().height()) {
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->objectName()));
        }
    }
    for (const char *name : {"Option1", "Option2", "Command1"}) {
        const QWidget *widget = control<QWidget>(name);
        QVERIFY2(widget->sizeHint().width() <= widget->width(), name);
    }
    QVERIFY(form->pixelsPerTwip() >= 1.0 / 15);
    QVERIFY(form->width() >= qRound(standardSize.width() * factor * 0.9));
    QCOMPARE(form->width(), qRound(7350 * form->pixelsPerTwip()));
    QCOMPARE(form->height(), qRound(4440 * form->pixelsPerTwip()));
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

QTEST_MAIN(TestUi)
#include "tst_ui.moc"
