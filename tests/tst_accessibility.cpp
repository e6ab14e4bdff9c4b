// Tests of what screen readers get from the window, through Qt's accessible
// interfaces as a screen reader asks for it: the controls' names, the window
// and the option group, the announcements of a press and of a method switch,
// the fields', results' and labels' texts in pieces, their character boxes,
// edits of a field, and offsets from anywhere in the int range; and the events
// that a press of 计算结果 and a switch of the method send, recorded with Qt's
// own recorder of accessibility events.

#include "form1.h"
#include "form1_layout.h"
#include "result_label.h"
#include "window_test_support.h"

#include <QAccessible>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QtTest/qtestaccessible.h>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace
{

// The recorded events deleted: the recorder makes a copy of each, which
// clearing its list alone would leave behind.
void forgetEvents()
{
    qDeleteAll(QTestAccessibility::events());
    QTestAccessibility::clearEvents();
}

// While it lives, accessibility is active, as Qt makes it when a screen
// reader is there, and Qt's recorder (QTestAccessibility) keeps every event
// sent. The recorder gets events only while the platform's accessibility is
// active, which Qt's own tests of its accessibility set as this does. The
// other tests run as the program does without a screen reader.
class RecordedEvents
{
public:
    RecordedEvents()
    {
        QTestAccessibility::initialize();
        if (platform())
            platform()->setActive(true);
    }
    ~RecordedEvents()
    {
        if (platform())
            platform()->setActive(false);
        QTestAccessibility::cleanup();
        forgetEvents();
    }
    RecordedEvents(const RecordedEvents &) = delete;
    RecordedEvents &operator=(const RecordedEvents &) = delete;

    // Whether the platform has an accessibility to make active, and it is.
    static bool active() { return platform() && QAccessible::isActive(); }

private:
    static QPlatformAccessibility *platform()
    {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
};

// Whether an event like this one was recorded (of its type, on its object,
// and for a text change the same change).
bool recorded(QAccessibleEvent &&expected)
{
    return QTestAccessibility::containsEvent(&expected);
}

// Where the first recorded event of that type on that object stands, or -1.
qsizetype firstIndex(const QObject *object, QAccessible::Event type)
{
    const EventList events = QTestAccessibility::events();
    for (qsizetype i = 0; i < events.size(); ++i)
        if (events.at(i)->object() == object && events.at(i)->type() == type)
            return i;
    return -1;
}

// A failure's message: what is missing, then the events recorded, one a line.
QByteArray missing(const QString &what)
{
    QString text = what + QStringLiteral(" among the recorded events:");
    QDebug debug(&text);
    for (const QAccessibleEvent *event : QTestAccessibility::events())
        debug << "\n " << *event;
    return text.toUtf8();
}

} // namespace

class TestAccessibility : public WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpTestCase(); }
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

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
    void boxesResultCharactersAsDrawn_data();
    void boxesResultCharactersAsDrawn();

    void sendsEventsOfPressedResults();
    void tellsEachResultChangeOnce();
    void reportsResultSelection_data();
    void reportsResultSelection();
    void sendsEventsOfFailedPress_data();
    void sendsEventsOfFailedPress();
    void sendsEventsOfMethodSwitch_data();
    void sendsEventsOfMethodSwitch();

private:
    void verifyAnnounced(const QString &message);
};

void TestAccessibility::namesControlsForScreenReaders_data()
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

void TestAccessibility::namesControlsForScreenReaders()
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
void TestAccessibility::exposesWindowAndOptionGroup()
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
void TestAccessibility::exposesResultsAndAnnouncesThem()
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

void TestAccessibility::announcesWholeRoundedResults_data()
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
void TestAccessibility::announcesWholeRoundedResults()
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
void TestAccessibility::answersTextPieces_data()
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

void TestAccessibility::answersTextPieces()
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
void TestAccessibility::editsForScreenReaders_data()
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

void TestAccessibility::editsForScreenReaders()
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

void TestAccessibility::answersHostileOffsets_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a field") << "Text1";
    QTest::newRow("a result") << "Label17";
    QTest::newRow("a caption") << "Label16";
    QTest::newRow("the wrapped notice") << "Label13";
}

// Offsets at the ends of the int range, around the text's ends and out of
// order: every text call answers within the text, or with nothing.
void TestAccessibility::answersHostileOffsets()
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

void TestAccessibility::boxesFieldCharactersAsDrawn_data()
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
void TestAccessibility::boxesFieldCharactersAsDrawn()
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
void TestAccessibility::answersEveryOffsetOfResults()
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

void TestAccessibility::readsLabelsAsText_data()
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
void TestAccessibility::readsLabelsAsText()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    press(); // the status line says the fields are empty
    auto *label = control<QLabel>(qPrintable(name));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
    // The status line is a status bar, which a screen reader's status-bar
    // command finds again.
    QCOMPARE(accessible->role(), label == control<QLabel>("Label11") ? QAccessible::StatusBar
                                                                     : QAccessible::StaticText);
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
void TestAccessibility::announcesReachRow()
{
    QAccessibleInterface *announcer =
        QAccessible::queryAccessibleInterface(form->findChild<QWidget *>("announcer"));
    choose("Option2");
    QCOMPARE(announcer->text(QAccessible::Name), QStringLiteral("已显示需要的照射距离"));
    choose("Option1");
    QCOMPARE(announcer->text(QAccessible::Name), QStringLiteral("已隐藏需要的照射距离"));
}

void TestAccessibility::boxesResultCharactersAsDrawn_data()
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
void TestAccessibility::boxesResultCharactersAsDrawn()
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

// The message was announced: under Qt 6.8 as an announcement of the window,
// under Qt 6.4 by the announcer, named anew with the message, then shown anew,
// which screen readers speak as a notification.
void TestAccessibility::verifyAnnounced(const QString &message)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    const qsizetype at = firstIndex(form.get(), QAccessible::Announcement);
    QVERIFY2(at >= 0, missing(QStringLiteral("an announcement of the window")));
    const auto *announcement =
        static_cast<const QAccessibleAnnouncementEvent *>(QTestAccessibility::events().at(at));
    QCOMPARE(announcement->message(), message);
#else
    const QWidget *announcer = form->findChild<QWidget *>("announcer");
    QVERIFY(announcer);
    const qsizetype named = firstIndex(announcer, QAccessible::NameChanged);
    const qsizetype shown = firstIndex(announcer, QAccessible::ObjectShow);
    QVERIFY2(named >= 0, missing(QStringLiteral("the announcer named anew")));
    QVERIFY2(shown > named, missing(QStringLiteral("the announcer shown after its naming")));
    QCOMPARE(QAccessible::queryAccessibleInterface(const_cast<QWidget *>(announcer))
                 ->text(QAccessible::Name),
             message);
#endif
}

// A press that gives results tells each result's change, from no result to
// its value (the text it reads, and its name: the value and its unit), then
// announces the three. The window paints before the events are looked at, as
// Qt's own events of a label's text come with its paint. How often a result
// tells its change is not asserted here.
void TestAccessibility::sendsEventsOfPressedResults()
{
    const RecordedEvents recording;
    QVERIFY2(recording.active(), "no accessibility of the platform to make active");
    type("Text1", "1000");
    type("Text2", "80");
    forgetEvents();
    press();
    QCoreApplication::processEvents();

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    const qsizetype announced = firstIndex(form.get(), QAccessible::Announcement);
#else
    const qsizetype announced =
        firstIndex(form->findChild<QWidget *>("announcer"), QAccessible::ObjectShow);
#endif
    const std::pair<const char *, QString> results[] = {
        {"Label5", QStringLiteral("80")},
        {"Label6", QStringLiteral("73.4211")},
        {"Label17", QStringLiteral("12160")},
    };
    for (const auto &[name, value] : results) {
        auto *result = control<ResultLabel>(name);
        const QString where = QString::fromLatin1(name);
        QVERIFY2(recorded(QAccessibleTextUpdateEvent(result, 0, QStringLiteral("无结果"), value)),
                 missing(where + QStringLiteral("'s text changed to ") + value));
        QVERIFY2(recorded(QAccessibleEvent(result, QAccessible::NameChanged)),
                 missing(where + QStringLiteral("'s name changed")));
        QCOMPARE(QAccessible::queryAccessibleInterface(result)->text(QAccessible::Name),
                 value + QStringLiteral(" 厘米"));
        QVERIFY2(firstIndex(result, QAccessible::TextUpdated) < announced,
                 missing(where + QStringLiteral("'s text changed before the announcement")));
    }
    verifyAnnounced(QStringLiteral("近光应调离地高度 73.4211 厘米，远光应调离地高度 80 厘米，"
                                   "近光实际照射距离 12160 厘米"));
}

// A press tells each result whose text changed once, whatever Qt's text
// document of the selectable label does as the label is drawn, and tells
// nothing of a result that did not change.
void TestAccessibility::tellsEachResultChangeOnce()
{
    const RecordedEvents recording;
    QVERIFY2(recording.active(), "no accessibility of the platform to make active");
    type("Text1", "1000");
    type("Text2", "80");
    for (const bool changed : {true, false}) {
        forgetEvents();
        press();
        form->repaint();
        QCoreApplication::processEvents();
        for (const char *name : {"Label5", "Label6", "Label17"}) {
            const QObject *result = control<ResultLabel>(name);
            int textChanges = 0, nameChanges = 0;
            for (const QAccessibleEvent *event : QTestAccessibility::events())
                if (event->object() == result) {
                    const QAccessible::Event type = event->type();
                    textChanges += type == QAccessible::TextUpdated ||
                                   type == QAccessible::TextInserted ||
                                   type == QAccessible::TextRemoved;
                    nameChanges += type == QAccessible::NameChanged;
                }
            QVERIFY2(textChanges == int(changed) && nameChanges == int(changed),
                     missing(QStringLiteral("%1: %2 text changes and %3 name changes, for a "
                                            "result that %4")
                                 .arg(QLatin1StringView(name))
                                 .arg(textChanges)
                                 .arg(nameChanges)
                                 .arg(changed ? "changed" : "did not change")));
        }
    }
}

void TestAccessibility::reportsResultSelection_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("from");     // the first character dragged over
    QTest::addColumn<int>("to");       // the character the drag ends before; -1 the end
    QTest::addColumn<int>("readFrom"); // the selection in the offsets read
    QTest::addColumn<int>("readTo");

    QTest::newRow("the start of a whole result") << "1520"
                                                 << "Label17" << 0 << 4 << 0 << 4;
    QTest::newRow("the middle of a whole result") << "1520"
                                                  << "Label17" << 1 << 3 << 1 << 3;
    QTest::newRow("a whole result") << "1520"
                                    << "Label17" << 0 << -1 << 0 << 5;
    // -0.123487 shown in fewer digits: the shown end stands for the rest.
    QTest::newRow("the start of a rounded result") << "12178.77"
                                                   << "Label6" << 0 << 4 << 0 << 4;
    QTest::newRow("a rounded result to its shown end") << "12178.77"
                                                       << "Label6" << 1 << -1 << 1 << 9;
}

// What a mouse drag highlights in a result is its selection to screen
// readers, in the offsets of the text they read, told as it changes; Ctrl+C
// copies the same characters, and a click elsewhere drops both.
void TestAccessibility::reportsResultSelection()
{
    const RecordedEvents recording;
    QVERIFY2(recording.active(), "no accessibility of the platform to make active");
    QFETCH(QString, distance);
    QFETCH(QString, label);
    QFETCH(int, from);
    QFETCH(int, to);
    field("Text1")->setText(distance);
    field("Text2")->setText(QStringLiteral("80"));
    press();
    auto *result = control<ResultLabel>(qPrintable(label));
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(result)->textInterface();
    QCOMPARE(text->selectionCount(), 0);

    const QString &shown = result->shownText();
    if (to < 0)
        to = int(shown.size());
    // The drag's ends: the left edge of its first character and the right
    // edge of its last one, as the label draws them.
    const QPoint start = result->mapFromGlobal(text->characterRect(from).topLeft()) + QPoint(0, 2);
    const QPoint end = result->mapFromGlobal(text->characterRect(to - 1).topRight()) + QPoint(1, 2);
    forgetEvents();
    QTest::mousePress(result, Qt::LeftButton, {}, start);
    QTest::mouseMove(result, end);
    QTest::mouseRelease(result, Qt::LeftButton, {}, end);
    QCOMPARE(result->selectedText(), shown.mid(from, to - from));

    QCOMPARE(text->selectionCount(), 1);
    int startOffset = -1, endOffset = -1;
    text->selection(0, &startOffset, &endOffset);
    QTEST(startOffset, "readFrom");
    QTEST(endOffset, "readTo");
    QVERIFY2(firstIndex(result, QAccessible::TextSelectionChanged) >= 0,
             missing(label + QStringLiteral("'s selection told")));

    QTest::keyClick(result, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), shown.mid(from, to - from));

    QTest::mouseClick(field("Text1"), Qt::LeftButton);
    QCOMPARE(text->selectionCount(), 0);
}

void TestAccessibility::sendsEventsOfFailedPress_data()
{
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("namesHeight"); // the status names the height's field

    QTest::newRow("height empty") << ""
                                  << "请输入数据" << false;
    QTest::newRow("height not a number") << "abc"
                                         << "离地高度无效" << true;
}

// A press that fails tells the status line's new name, which is its text, and
// announces that text.
void TestAccessibility::sendsEventsOfFailedPress()
{
    const RecordedEvents recording;
    QVERIFY2(recording.active(), "no accessibility of the platform to make active");
    QFETCH(QString, height);
    QFETCH(QString, status);
    type("Text1", "1000");
    field("Text2")->setText(height); // set: letters typed would raise the digit warning
    forgetEvents();
    press();
    QCoreApplication::processEvents();
    QCOMPARE(caption("Label11"), status);
    auto *statusLine = control<QLabel>("Label11");
    QVERIFY2(recorded(QAccessibleEvent(statusLine, QAccessible::NameChanged)),
             missing(QStringLiteral("the status line's name changed")));
    QCOMPARE(QAccessible::queryAccessibleInterface(statusLine)->text(QAccessible::Name), status);
    verifyAnnounced(status);

    // The field the status names carries it as its description until its
    // text changes; the others keep their unit.
    QFETCH(bool, namesHeight);
    const QString unit = QStringLiteral("单位：厘米");
    const auto description = [this](const char *name) {
        return QAccessible::queryAccessibleInterface(control<QLineEdit>(name))
            ->text(QAccessible::Description);
    };
    QCOMPARE(description("Text2"), namesHeight ? status : unit);
    QCOMPARE(description("Text1"), unit);
    QCOMPARE(recorded(QAccessibleEvent(field("Text2"), QAccessible::DescriptionChanged)),
             namesHeight);
    field("Text2")->setText(QStringLiteral("80"));
    QCOMPARE(description("Text2"), unit);
}

void TestAccessibility::sendsEventsOfMethodSwitch_data()
{
    QTest::addColumn<QStringList>("before"); // options chosen before the events are recorded
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("event"); // what each control of the reach row sends
    QTest::addColumn<QString>("announced");

    QTest::newRow("reach row shown")
        << QStringList() << "Option2" << int(QAccessible::ObjectShow) << "已显示需要的照射距离";
    QTest::newRow("reach row hidden") << QStringList{"Option2"} << "Option1"
                                      << int(QAccessible::ObjectHide) << "已隐藏需要的照射距离";
}

// A switch of the method shows or hides the reach row's caption, field and
// unit, each telling so, and announces it in the words of its caption.
void TestAccessibility::sendsEventsOfMethodSwitch()
{
    const RecordedEvents recording;
    QVERIFY2(recording.active(), "no accessibility of the platform to make active");
    QFETCH(QStringList, before);
    QFETCH(QString, option);
    QFETCH(int, event);
    for (const QString &name : before)
        choose(qPrintable(name));
    forgetEvents();
    choose(qPrintable(option));
    QCoreApplication::processEvents();
    const auto change = QAccessible::Event(event);
    for (const char *name : {"Label19", "Text3", "Label15"}) {
        QString what;
        QDebug(&what).nospace() << name << ' ' << change;
        QVERIFY2(recorded(QAccessibleEvent(control<QWidget>(name), change)), missing(what));
    }
    QFETCH(QString, announced);
    verifyAnnounced(announced);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
