/*
 * Drives the window under test with simulated mouse and keyboard input, while timers poll for
 * modal message boxes, which would otherwise block the test. A box is recorded and dismissed by a
 * live MessageBoxWatcher; with none alive, StrayBoxCloser dismisses it and closeWindow fails the
 * test. The two sides coordinate through the static count of watchers.
 */
#include "window_test_support.h"

#include "result_label.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

MessageBoxWatcher::MessageBoxWatcher(const QLineEdit *watched) : field(watched)
{
    ++watching;
    connect(&timer, &QTimer::timeout, this, &MessageBoxWatcher::closeOpenBox);
    // A modal box runs its own event loop, in which this timer still fires, so a click that opened
    // the box can return.
    timer.start(5);
}

MessageBoxWatcher::~MessageBoxWatcher()
{
    --watching;
}

void MessageBoxWatcher::closeOpenBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
        return;
    const QAbstractButton *ok = box->button(QMessageBox::Ok);
    // Recorded before the box is dismissed, so that the field's text is the one held while it was
    // open.
    seen.append({box->windowTitle(), box->text(), box->icon(), box->buttons().size(),
                 ok ? ok->text() : QString(),
                 QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description),
                 field ? field->text() : QString(), box->windowFlags(), box->minimumSize(),
                 box->maximumSize(), box->parentWidget()});
    box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
}

StrayBoxCloser::StrayBoxCloser()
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

void WindowTest::setUpTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    installChineseQtTexts(); // as the program does
}

void WindowTest::openWindow()
{
    // Made before the form, so that a box opened during its construction or showing is caught too.
    strayBoxes = std::make_unique<StrayBoxCloser>();
    form = std::make_unique<Form1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void WindowTest::closeWindow()
{
    form.reset();
    // Copied out because the closer is destroyed before the check, which returns early on failure.
    const QStringList stray = strayBoxes->closed;
    strayBoxes.reset();
    QVERIFY2(stray.isEmpty(), qPrintable("a box no test expected: " + stray.join(u',')));
}

QString WindowTest::caption(const char *name)
{
    if (const auto *result = form->findChild<ResultLabel *>(name))
        return result->shownText();
    return control<QLabel>(name)->text();
}

void WindowTest::press()
{
    QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
}

void WindowTest::choose(const char *option)
{
    auto *button = control<QRadioButton>(option);
    QStyleOptionButton style;
    style.initFrom(button);
    // The rectangle is in the button's own coordinates, which mouseClick expects.
    const QRect circle =
        button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &style, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, circle.center());
}

void WindowTest::type(const char *name, const QString &digits)
{
    QTest::keyClicks(field(name), digits);
}
