// What one calculate command and one window cost: calculateAim for a typical
// standard-slope input, a required-reach input and an empty field, against
// the conversions it cannot do without; the construction of a Form1; and a
// shown window with a huge text in its height field: a press, a repaint of the
// high-beam result and a repaint of the whole window. The window is driven
// only through its controls' object names, as its tests drive it.
//
//   bench_calc [BENCHMARK OPTIONS]
//   bench_calc --repeat press|conversions N
//
// The second form runs N standard-slope presses, or N times their four
// conversions alone, in one function of its own (repeatedPresses,
// repeatedConversions) and nothing else, for callgrind to count.

#include "calculate_aim.h"
#include "form1.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace
{

// The least of the repetitions, beside their median: on a shared machine the
// other load only ever adds time, so the ratio of two rows' least times is the
// steadier figure.
double least(const std::vector<double> &times)
{
    return *std::min_element(times.begin(), times.end());
}

void calculate(benchmark::State &state, const AimFields &fields)
{
    for (auto _ : state) {
        AimOutcome outcome = calculateAim(fields);
        benchmark::DoNotOptimize(outcome);
    }
}

// A car 300 cm from the wall with its headlamps 65 cm above the ground.
const AimFields standardSlopeFields{QStringLiteral("300"), QStringLiteral("65"), QString(),
                                    AimMethod::StandardSlope};

void BM_CalculateAim_StandardSlope(benchmark::State &state)
{
    calculate(state, standardSlopeFields);
}
BENCHMARK(BM_CalculateAim_StandardSlope)
    ->ComputeStatistics("min", least)
    ->Unit(benchmark::kMicrosecond);

// What the standard-slope press above cannot do without: its four conversions
// through a locale built beforehand with the options toNumber and toText use,
// two texts to numbers and its two results to texts.
struct Conversions {
    Conversions()
    {
        locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    }

    void run() const
    {
        bool ok = false;
        double h = locale.toDouble(height, &ok);
        benchmark::DoNotOptimize(h);
        benchmark::DoNotOptimize(ok);
        double d = locale.toDouble(distance, &ok);
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(ok);
        QString lowBeamText = locale.toString(lowBeam, 'g', 6);
        benchmark::DoNotOptimize(lowBeamText);
        QString reachText = locale.toString(reach, 'g', 6);
        benchmark::DoNotOptimize(reachText);
    }

    QLocale locale;
    const QString height = QStringLiteral("65");
    const QString distance = QStringLiteral("300");
    const double lowBeam = 65 - 300 * SlopeDrop / SlopeRun;
    const double reach = 65 * SlopeRun / SlopeDrop;
};

void BM_ConversionsAlone_StandardSlope(benchmark::State &state)
{
    const Conversions conversions;
    for (auto _ : state)
        conversions.run();
}
BENCHMARK(BM_ConversionsAlone_StandardSlope)
    ->ComputeStatistics("min", least)
    ->Unit(benchmark::kMicrosecond);

// The two loops that callgrind counts, each in a function of its own.
[[gnu::noinline]] void repeatedPresses(long times)
{
    for (long i = 0; i < times; ++i) {
        AimOutcome outcome = calculateAim(standardSlopeFields);
        benchmark::DoNotOptimize(outcome);
    }
}

[[gnu::noinline]] void repeatedConversions(const Conversions &conversions, long times)
{
    for (long i = 0; i < times; ++i)
        conversions.run();
}

// The same car, aimed for a low beam that reaches 4000 cm.
void BM_CalculateAim_RequiredReach(benchmark::State &state)
{
    calculate(state, {QStringLiteral("300"), QStringLiteral("65"), QStringLiteral("4000"),
                      AimMethod::RequiredReach});
}
BENCHMARK(BM_CalculateAim_RequiredReach)->Unit(benchmark::kMicrosecond);

// The distance field left empty: the command only asks for data.
void BM_CalculateAim_EmptyField(benchmark::State &state)
{
    calculate(state, {QString(), QStringLiteral("65"), QString(), AimMethod::StandardSlope});
}
BENCHMARK(BM_CalculateAim_EmptyField)->Unit(benchmark::kMicrosecond);

// Building the window, without showing it; its destruction is not timed.
void BM_BuildForm1(benchmark::State &state)
{
    std::optional<Form1> form;
    for (auto _ : state) {
        form.emplace();
        benchmark::DoNotOptimize(form->pixelsPerTwip());
        state.PauseTiming();
        form.reset();
        QCoreApplication::sendPostedEvents(); // what the window left behind
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildForm1)->Unit(benchmark::kMicrosecond);

// The huge height texts: size characters of digits "1", or "1." followed by
// digits, the fraction QLocale reads to its end.
QString hugeText(qsizetype size, bool fraction)
{
    QString text(size, u'1');
    if (fraction)
        text[1] = u'.';
    return text;
}

// A shown window whose height field holds a huge text, as a paste of one
// leaves it, with a distance typed and one press made. Building it is not
// timed; it is kept while the rows of one text run.
class HugeHeightWindow
{
public:
    static HugeHeightWindow &of(qsizetype size, bool fraction)
    {
        if (!current || current->size != size || current->fraction != fraction) {
            current.reset();
            current.reset(new HugeHeightWindow(size, fraction));
        }
        return *current;
    }
    static void release() { current.reset(); }

    Form1 form;
    QPushButton *command1;
    QLabel *label5;
    QLineEdit *text2;

private:
    HugeHeightWindow(qsizetype textSize, bool isFraction)
        : command1(form.findChild<QPushButton *>(QStringLiteral("Command1"))),
          label5(form.findChild<QLabel *>(QStringLiteral("Label5"))),
          text2(form.findChild<QLineEdit *>(QStringLiteral("Text2"))), size(textSize),
          fraction(isFraction)
    {
        form.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("1520"));
        text2->setText(hugeText(size, fraction));
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qFatal("the window was not exposed");
        command1->click();
        QCoreApplication::processEvents(); // the paints the press asked for
    }

    qsizetype size;
    bool fraction;
    static inline std::unique_ptr<HugeHeightWindow> current;
};

// 1e5, 1e6 and 1e7 characters in the height field.
void hugeSizes(benchmark::internal::Benchmark *row)
{
    row->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
}

// The calculate command alone on the same texts, for what the press adds.
void hugeCalculateAim(benchmark::State &state, bool fraction)
{
    calculate(state, {QStringLiteral("1520"), hugeText(state.range(0), fraction), QString(),
                      AimMethod::StandardSlope});
}

// A press that writes the huge height into the high-beam result: the label is
// emptied first (not timed), so that each press sets its text anew.
void hugePress(benchmark::State &state, bool fraction)
{
    HugeHeightWindow &window = HugeHeightWindow::of(state.range(0), fraction);
    for (auto _ : state) {
        state.PauseTiming();
        window.label5->setText(QString());
        state.ResumeTiming();
        window.command1->click();
    }
}

// Painting the high-beam result after that press.
void hugeRepaintLabel5(benchmark::State &state, bool fraction)
{
    HugeHeightWindow &window = HugeHeightWindow::of(state.range(0), fraction);
    for (auto _ : state)
        window.label5->repaint();
}

// Painting the height field alone: Qt's own cost for the text it holds.
void hugeRepaintField(benchmark::State &state, bool fraction)
{
    HugeHeightWindow &window = HugeHeightWindow::of(state.range(0), fraction);
    for (auto _ : state)
        window.text2->repaint();
}

// Painting the whole window, the height field and the results included.
void hugeRepaintWindow(benchmark::State &state, bool fraction)
{
    HugeHeightWindow &window = HugeHeightWindow::of(state.range(0), fraction);
    for (auto _ : state)
        window.form.repaint();
}

BENCHMARK_CAPTURE(hugeCalculateAim, HugeHeight, false)->Apply(hugeSizes);
BENCHMARK_CAPTURE(hugePress, HugeHeight, false)->Apply(hugeSizes);
BENCHMARK_CAPTURE(hugeRepaintLabel5, HugeHeight, false)->Apply(hugeSizes);
BENCHMARK_CAPTURE(hugeRepaintField, HugeHeight, false)->Apply(hugeSizes);
BENCHMARK_CAPTURE(hugeRepaintWindow, HugeHeight, false)->Apply(hugeSizes);
BENCHMARK_CAPTURE(hugeCalculateAim, HugeFraction, true)->Apply(hugeSizes);
BENCHMARK_CAPTURE(hugePress, HugeFraction, true)->Apply(hugeSizes);
BENCHMARK_CAPTURE(hugeRepaintLabel5, HugeFraction, true)->Apply(hugeSizes);
BENCHMARK_CAPTURE(hugeRepaintField, HugeFraction, true)->Apply(hugeSizes);
BENCHMARK_CAPTURE(hugeRepaintWindow, HugeFraction, true)->Apply(hugeSizes);

} // namespace

int main(int argc, char **argv)
{
    // The window needs an application but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(userNumberLocale()); // as the program does

    if (argc == 4 && std::strcmp(argv[1], "--repeat") == 0) {
        const long times = std::atol(argv[3]);
        if (std::strcmp(argv[2], "press") == 0) {
            repeatedPresses(times);
            return 0;
        }
        if (std::strcmp(argv[2], "conversions") == 0) {
            const Conversions conversions;
            repeatedConversions(conversions, times);
            return 0;
        }
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    HugeHeightWindow::release(); // before the application ends
    return 0;
}
