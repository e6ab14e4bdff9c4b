// Tests of a result label (ResultLabel) in the window: a result shown on one
// line, rounded or cut, with its whole text as the tooltip; huge results and
// typed texts shown literally; 复制 and a selection copied, in locales that
// write numbers right to left too; the widest short numbers held whole.

#include "aim_formulas.h"
#include "form1.h"
#include "result_label.h"
#include "window_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMultiMap>
#include <QScopeGuard>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <cmath>
#include <memory>
#include <optional>

namespace
{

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

class TestResultLabel : public WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpTestCase(); }
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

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

    void holdsWidestShortNumbers_data();
    void holdsWidestShortNumbers();
};

// A result can be selected with the mouse for copying, and still takes no
// part in the keyboard's tab order.
void TestResultLabel::letsResultsBeSelected()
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

void TestResultLabel::copiesWhatIsHighlighted_data()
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
void TestResultLabel::copiesWhatIsHighlighted()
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

void TestResultLabel::showsResultsOnOneLine_data()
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
void TestResultLabel::showsResultsOnOneLine()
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
void TestResultLabel::boundsHugeResults()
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

void TestResultLabel::showsTypedTextsLiterally_data()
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
void TestResultLabel::showsTypedTextsLiterally()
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

void TestResultLabel::copiesWholeResult_data()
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
void TestResultLabel::copiesWholeResult()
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
void TestResultLabel::copiesRightToLeftNumbersPlain_data()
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

void TestResultLabel::copiesRightToLeftNumbersPlain()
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

void TestResultLabel::showsReadableNumbersAtRangeLimit_data()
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
void TestResultLabel::showsReadableNumbersAtRangeLimit()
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

void TestResultLabel::holdsWidestShortNumbers_data()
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
void TestResultLabel::holdsWidestShortNumbers()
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

QTEST_MAIN(TestResultLabel)
#include "tst_result_label.moc"
