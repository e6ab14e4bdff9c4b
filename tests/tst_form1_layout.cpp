// Tests of the window's layout without a window: the scale search given the
// sizes that captions need, and the design tables themselves.

#include "form1_layout.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

namespace
{

constexpr double designScale = 1 / twipsPerPixel;

// A one-line caption that needs the given size in a box of the given design size.
CaptionNeed oneLine(QSize box, QSize needed)
{
    return {box, needed, {}};
}

// A caption of `area` square pixels wrapped in lines `lineHeight` high: the
// narrower its box, the more lines it takes.
CaptionNeed wrapping(QSize box, int area, int lineHeight)
{
    return {box, {}, [=](int width) {
                const int lines = (area + width * lineHeight - 1) / (width * lineHeight);
                return QSize(std::min(width, area / lineHeight), lines * lineHeight);
            }};
}

} // namespace

class TestForm1Layout : public QObject
{
    Q_OBJECT

private slots:
    void keepsDesignScaleWhenAllFit();
    void growsToTheTightestCaption_data();
    void growsToTheTightestCaption();
    void widensForWrappedCaptions();
    void stopsAtFourTimesTheDesign();
    void keepsControlsInsideTheWindow();
};

void TestForm1Layout::keepsDesignScaleWhenAllFit()
{
    const CaptionNeed needs[] = {
        oneLine({73, 17}, {72, 16}), oneLine({17, 17}, {17, 17}), // exactly fits
        oneLine({65, 25}, {}),                                    // a field with room to spare
        oneLine({}, {500, 500}), // no box: a control without a caption
    };
    QCOMPARE(layoutScale(needs), designScale);
    QCOMPARE(layoutScale({}), designScale);
}

void TestForm1Layout::growsToTheTightestCaption_data()
{
    QTest::addColumn<QSize>("needed");
    QTest::addColumn<double>("factor");

    QTest::newRow("one pixel too wide") << QSize(18, 12) << 18.0 / 17;
    QTest::newRow("twice as tall") << QSize(10, 34) << 2.0;
    QTest::newRow("wider and taller, the larger counts") << QSize(34, 51) << 3.0;
}

void TestForm1Layout::growsToTheTightestCaption()
{
    QFETCH(QSize, needed);
    QFETCH(double, factor);
    const CaptionNeed needs[] = {
        oneLine({73, 17}, {60, 12}),
        oneLine({17, 17}, needed),
    };
    QCOMPARE(layoutScale(needs), factor * designScale);
}

// A wrapped caption gets the least scale, in 1% steps, at which it fits its
// box, and never less than what the one-line captions need.
void TestForm1Layout::widensForWrappedCaptions()
{
    // Four lines of 14 px in a box 193 x 49 px at the design size: the box must
    // grow to 56 px. From the 18/17 that the one-line caption asks for, 1% steps
    // first give 49 px x 18/17 x 1.01^7 = 55.6, which rounds to 56, with the box
    // then 219 px wide, which still takes four lines.
    const CaptionNeed needs[] = {wrapping({193, 49}, 193 * 14 * 4, 14),
                                 oneLine({17, 17}, {18, 12})};
    QCOMPARE(layoutScale(needs), 18.0 / 17 * std::pow(1.01, 7) * designScale);

    const CaptionNeed fitting[] = {wrapping({193, 49}, 193 * 14, 14)};
    QCOMPARE(layoutScale(fitting), designScale);
}

void TestForm1Layout::stopsAtFourTimesTheDesign()
{
    const CaptionNeed needs[] = {
        wrapping({20, 10}, 1000000, 14),
        oneLine({17, 17}, {170, 17}),
    };
    QCOMPARE(layoutScale(needs), 4 * designScale);
}

// Every control lies inside the client area, and the wall stands between the
// distance arrow's head and the right edge.
void TestForm1Layout::keepsControlsInsideTheWindow()
{
    for (const ControlRow &row : controlRows) {
        QVERIFY2(row.box.left >= 0 && row.box.top >= 0, row.name);
        QVERIFY2(row.box.left + row.box.width <= clientWidth, row.name);
        QVERIFY2(row.box.top + row.box.height <= clientHeight, row.name);
    }
    // The right edge of a line's stroke: a vertical line's stroke is centred on it.
    const auto rightEdge = [](const LineRow &line) {
        const int halfWidth = qRound(line.widthPixels * twipsPerPixel / 2);
        return std::max(line.x1, line.x2) + (line.x1 == line.x2 ? halfWidth : 0);
    };
    const auto wall = std::ranges::find(lineRows, std::string_view("Line2"), &LineRow::name);
    QVERIFY(wall != std::end(lineRows));
    const int wallRight = rightEdge(*wall);
    for (const LineRow &line : lineRows) {
        const int right = rightEdge(line);
        QVERIFY2(right <= wallRight && right < clientWidth, line.name);
    }
}

QTEST_APPLESS_MAIN(TestForm1Layout)
#include "tst_form1_layout.moc"
