// What one calculate command and one window cost: calculateAim for a typical
// standard-slope input, a required-reach input and an empty field, and the
// construction of a Form1.

#include "calculate_aim.h"
#include "form1.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <optional>

namespace
{

void calculate(benchmark::State &state, const AimFields &fields)
{
    for (auto _ : state) {
        AimOutcome outcome = calculateAim(fields);
        benchmark::DoNotOptimize(outcome);
    }
}

// A car 300 cm from the wall with its headlamps 65 cm above the ground.
void BM_CalculateAim_StandardSlope(benchmark::State &state)
{
    calculate(state,
              {QStringLiteral("300"), QStringLiteral("65"), QString(), AimMethod::StandardSlope});
}
BENCHMARK(BM_CalculateAim_StandardSlope)->Unit(benchmark::kMicrosecond);

// What the standard-slope press above cannot do without: its four conversions
// through a locale built beforehand with the options toNumber and toText use,
// two texts to numbers and its two results to texts.
void BM_ConversionsAlone_StandardSlope(benchmark::State &state)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    const QString height = QStringLiteral("65");
    const QString distance = QStringLiteral("300");
    const double lowBeam = 65 - 300 * SlopeDrop / SlopeRun;
    const double reach = 65 * SlopeRun / SlopeDrop;
    for (auto _ : state) {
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
}
BENCHMARK(BM_ConversionsAlone_StandardSlope)->Unit(benchmark::kMicrosecond);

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

} // namespace

int main(int argc, char **argv)
{
    // The window needs an application but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(userNumberLocale()); // as the program does

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
