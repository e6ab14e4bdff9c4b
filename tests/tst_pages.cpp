// Tests of the texts around the window against the program itself: the
// manual pages (as man renders them), the AppStream data, the changelog, the
// README and the glossary state the slope, the tooltip's bound, the exit
// statuses, the window's title and the application id that the program has;
// each example of a manual page gives what calculateAim gives, and so does
// each row of its table of required reaches for a lamp that states its slope;
// and each status text is told with the case in which the window shows it.

#include "aim_formulas.h"
#include "calculate_aim.h"
#include "form1.h"
#include "form1_layout.h"
#include "velarin_version.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

// A manual page as a reader sees it: rendered by man, one paragraph a line.
QString renderedPage(const QString &path)
{
    QProcess man;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("1000"));
    environment.remove(QStringLiteral("MAN_KEEP_FORMATTING"));
    man.setProcessEnvironment(environment);
    man.start(QStringLiteral("man"),
              {QStringLiteral("-E"), QStringLiteral("UTF-8"), QStringLiteral("-l"), path});
    if (!man.waitForFinished(30000) || man.exitStatus() != QProcess::NormalExit ||
        man.exitCode() != 0)
        qFatal("man cannot render %s", qPrintable(path));
    return QString::fromUtf8(man.readAllStandardOutput());
}

QString fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// The lines of a rendered page's section, up to the next heading (a line that
// does not start with a blank; the page's footer is one too).
QStringList sectionLines(const QString &page, const QString &heading)
{
    const QStringList lines = page.split(u'\n');
    QStringList section;
    qsizetype i = lines.indexOf(heading);
    if (i < 0)
        return section;
    for (++i; i < lines.size() && (lines[i].isEmpty() || lines[i].startsWith(u' ')); ++i)
        section << lines[i];
    return section;
}

// A section's paragraphs, blank lines between them, each as one simplified line.
QStringList paragraphs(const QStringList &lines)
{
    QStringList found;
    QString current;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty()) {
            if (!current.isEmpty())
                found << current.simplified();
            current.clear();
        } else {
            current += u' ' + line;
        }
    }
    if (!current.isEmpty())
        found << current.simplified();
    return found;
}

struct Words {
    const char *name;        // of the page
    const char *examples;    // the heading of its examples
    const char *aiming;      // the heading of its section on aiming against a wall
    const char *forExample;  // how each example of that section begins
    const char *centimetres; // the unit of the table's heights
    const char *diagnoses;   // the heading of its status texts
    const char *fields[3];   // how an example gives distance, height and reach: one capture
    const char *shows;       // how it gives a result: captures CAPTION and the value,
    const char *showsAfter;  // in this or the opposite order
};

// The two manual pages, in their words.
const Words pageWords[] = {
    {"English page",
     "EXAMPLES",
     "AIMING AGAINST A WALL",
     "For example, ",
     "cm",
     "DIAGNOSTICS",
     {"distance to the wall of (\\S+) cm", "headlamp height of (\\S+) cm",
      "required reach of (\\S+) cm"},
     "(CAPTION) shows (\\S+?)[,.]?(?: |$)",
     "(\\S+) in (CAPTION)"},
    {"Chinese page",
     "示例",
     "对着墙面对光",
     "例如，",
     "厘米",
     "诊断",
     {"车子离墙距离为 (\\S+) 厘米", "车灯离地高度为 (\\S+) 厘米", "需要的照射距离为 (\\S+) 厘米"},
     "“(CAPTION)”显示 ([^，。]+)",
     nullptr},
};

// Which text of the outcome each result label shows.
struct ResultText {
    const char *label;
    std::optional<QString> AimOutcome::*text;
};
const ResultText resultTexts[] = {
    {"Label5", &AimOutcome::highBeamText},
    {"Label6", &AimOutcome::lowBeamHeightText},
    {"Label17", &AimOutcome::lowBeamReachText},
};

QString number(double value)
{
    return QString::number(value);
}

} // namespace

class TestPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void statesWhatTheProgramDoes_data();
    void statesWhatTheProgramDoes();
    void exitsAsThePagesSay_data();
    void exitsAsThePagesSay();
    void readsTheLocaleAsThePagesSay_data();
    void readsTheLocaleAsThePagesSay();
    void givesTheExamplesResults_data();
    void givesTheExamplesResults();
    void givesTheSlopesOfTheTable_data();
    void givesTheSlopesOfTheTable();
    void tellsEachStatusWithItsCase_data();
    void tellsEachStatusWithItsCase();

private:
    QMap<QString, QString> texts; // each text around the window by its name
    QString windowTitle;
    QStringList launcherNames; // the desktop entry's Name and Name[zh_CN]
    int tooltipLimit = 0;      // characters of a result that its tooltip shows
    int noDisplayStatus = -1;  // the program's exit status without a display
};

// What the program does, measured: its title, how much of a long result its
// tooltip holds, how it ends without a display.
void TestPages::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    texts[QStringLiteral("English page")] = renderedPage(QStringLiteral(VELARIN_PAGE_EN));
    texts[QStringLiteral("Chinese page")] = renderedPage(QStringLiteral(VELARIN_PAGE_ZH));
    texts[QStringLiteral("AppStream data")] = fileText(QStringLiteral(VELARIN_METAINFO));
    texts[QStringLiteral("changelog")] = fileText(QStringLiteral(VELARIN_CHANGELOG));
    texts[QStringLiteral("README")] = fileText(QStringLiteral(VELARIN_README));
    texts[QStringLiteral("glossary")] = fileText(QStringLiteral(VELARIN_GLOSSARY));
    const QString desktopEntry = fileText(QStringLiteral(VELARIN_DESKTOP_ENTRY));
    for (const char *key : {"Name", "Name[zh_CN]"}) {
        const QString line =
            QRegularExpression(
                QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(QLatin1StringView(key))),
                QRegularExpression::MultilineOption)
                .match(desktopEntry)
                .captured(1);
        QVERIFY2(!line.isEmpty(), key);
        launcherNames << line;
    }

    Form1 form;
    windowTitle = form.windowTitle();
    form.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("1520"));
    form.findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(QString(1000, u'1'));
    form.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    tooltipLimit = int(form.findChild<QLabel *>(QStringLiteral("Label5"))->toolTip().count(u'1'));
    QVERIFY(tooltipLimit > 0 && tooltipLimit < 1000);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1StringView(variable));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELARIN_PROGRAM), {});
    QVERIFY(program.waitForFinished(15000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    noDisplayStatus = program.exitCode();
}

// Each number and name that a text states, as the program has it. The
// patterns follow the texts' wording; each row gives how often it must match.
void TestPages::statesWhatTheProgramDoes_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("values"); // what every match captures
    QTest::addColumn<int>("matches");

    const QStringList slope{number(SlopeDrop), number(SlopeRun)};
    const QStringList slopeBackwards{number(SlopeRun), number(SlopeDrop)};
    // The standard slope in percent, and in centimetres at 10 m, as the pages round them.
    const QStringList percent{QString::number(100 * SlopeDrop / SlopeRun, 'f', 2),
                              QString::number(1000 * SlopeDrop / SlopeRun, 'f', 1)};
    // The standard slope's whole drop at a short wall: in whole centimetres,
    // then worked out.
    const QString shortWall = QStringLiteral("300");
    const double shortDrop = shortWall.toDouble() * SlopeDrop / SlopeRun;
    const QStringList shortWallDrop =
        QStringList{shortWall, number(std::round(shortDrop)), shortWall} + slope +
        QStringList{QString::number(shortDrop, 'f', 2)};
    const QString heightFormula = QStringLiteral("H [-−] D × (\\d+) ÷ (\\d+)");
    const QString requiredReachFormula = QStringLiteral("H [-−] D × H ÷ R(?!\\w)");
    const QString reachFormula = QStringLiteral("H × (\\d+) ÷ (\\d+)");
    const QStringList tooltip{number(tooltipLimit), number(tooltipLimit)};
    const QStringList exits{QStringLiteral("0"), number(noDisplayStatus)};
    const QString appId = QStringLiteral(VELARIN_APP_ID);
    const QStringList launcher{launcherNames[1], launcherNames[0]}; // Chinese, then the others

    QTest::newRow("English page: slope") << "English page"
                                         << "falls (\\S+) cm for every (\\S+) cm" << slope << 1;
    QTest::newRow("English page: height formula") << "English page" << heightFormula << slope << 1;
    QTest::newRow("English page: reach formula")
        << "English page" << reachFormula << slopeBackwards << 1;
    QTest::newRow("English page: required-reach formula")
        << "English page" << requiredReachFormula << QStringList{} << 1;
    QTest::newRow("English page: slope in percent")
        << "English page"
        << "(\\S+) cm in (\\S+) cm, is (\\S+) % \\((\\S+) cm at 10 m\\)" << slope + percent << 1;
    QTest::newRow("English page: short wall")
        << "English page"
        << "At (\\S+) cm from the wall the whole drop of 按车灯标准高度计算 is (\\S+) cm "
           "\\((\\S+) × (\\S+) ÷ (\\S+) = (\\S+)\\)"
        << shortWallDrop << 1;
    QTest::newRow("English page: tooltip")
        << "English page"
        << "longer than (\\S+) characters shows its first (\\S+) characters" << tooltip << 1;
    QTest::newRow("English page: exit statuses")
        << "English page"
        << "(\\S+) when the window is closed; (\\S+) when no display" << exits << 1;
    QTest::newRow("English page: title")
        << "English page"
        << "the window's title is (.+?)\\.\\s" << QStringList{windowTitle} << 1;
    QTest::newRow("English page: launcher")
        << "English page"
        << "is named (.+?) under a Chinese locale and (.+?) under others" << launcher << 1;
    QTest::newRow("English page: desktop entry")
        << "English page"
        << "\\(the desktop entry (\\S+)\\.desktop\\)" << QStringList{appId} << 1;

    QTest::newRow("Chinese page: slope")
        << "Chinese page"
        << "每前进 (\\S+) 厘米下降 (\\S+) 厘米" << slopeBackwards << 1;
    QTest::newRow("Chinese page: height formula") << "Chinese page" << heightFormula << slope << 1;
    QTest::newRow("Chinese page: reach formula")
        << "Chinese page" << reachFormula << slopeBackwards << 1;
    QTest::newRow("Chinese page: required-reach formula")
        << "Chinese page" << requiredReachFormula << QStringList{} << 1;
    QTest::newRow("Chinese page: slope in percent")
        << "Chinese page"
        << "的下倾量为每 (\\S+) 厘米下降 (\\S+) 厘米，即 (\\S+) %（10 米处下降 (\\S+) 厘米）"
        << slopeBackwards + percent << 1;
    QTest::newRow("Chinese page: short wall")
        << "Chinese page"
        << "车子离墙距离为 (\\S+) 厘米时，“按车灯标准高度计算”的近光线总共只比远光线低 "
           "(\\S+) 厘米（(\\S+) × (\\S+) ÷ (\\S+) = (\\S+)）"
        << shortWallDrop << 1;
    QTest::newRow("Chinese page: tooltip")
        << "Chinese page"
        << "超过 (\\S+) 个字符的结果只显示前 (\\S+) 个字符" << tooltip << 1;
    QTest::newRow("Chinese page: exit statuses")
        << "Chinese page"
        << "关闭窗口时为 (\\S+)；无法打开显示时为 (\\S+)。" << exits << 1;
    QTest::newRow("Chinese page: title") << "Chinese page"
                                         << "窗口标题为“(.+?)”" << QStringList{windowTitle} << 1;
    QTest::newRow("Chinese page: launcher")
        << "Chinese page"
        << "在中文区域设置下名为“(.+?)”，在其他区域设置下名为“(.+?)”" << launcher << 1;
    QTest::newRow("Chinese page: desktop entry")
        << "Chinese page"
        << "（桌面文件 (\\S+)\\.desktop）" << QStringList{appId} << 1;

    QTest::newRow("AppStream data: slope") << "AppStream data"
                                           << "falls (\\S+) cm for every (\\S+) cm" << slope << 1;
    // Once tagged zh_CN and once zh-CN.
    QTest::newRow("AppStream data: slope in Chinese")
        << "AppStream data"
        << "每 (\\S+) 厘米下降 (\\S+) 厘米" << slopeBackwards << 2;
    QTest::newRow("changelog: slope") << "changelog"
                                      << "\\((\\S+) cm per (\\S+) cm\\)" << slope << 1;

    QTest::newRow("README: slope") << "README"
                                   << "falls (\\S+) cm for every (\\S+) cm" << slope << 1;
    QTest::newRow("README: title")
        << "README"
        << "title is (Velarin V\\S+?)\\)" << QStringList{windowTitle} << 1;
    QTest::newRow("README: application id")
        << "README"
        << "application id `([^`]+)`" << QStringList{appId} << 1;
    QTest::newRow("README: launcher")
        << "README"
        << "named (.+?) under a Chinese locale and (.+?) under others" << launcher << 1;
    QTest::newRow("README: package")
        << "README"
        << "velarin_(\\S+)_\\*\\.deb" << QStringList{QStringLiteral(VELARIN_VERSION)} << 1;

    QTest::newRow("glossary: slope") << "glossary"
                                     << "standard slope, (\\S+) cm in (\\S+) cm" << slope << 1;
    QTest::newRow("glossary: title") << "glossary"
                                     << "title is “(.+?)”" << QStringList{windowTitle} << 1;
    QTest::newRow("glossary: launcher")
        << "glossary"
        << "named “(.+?)” under a Chinese locale and “(.+?)” under others" << launcher << 1;
    QTest::newRow("glossary: desktop entry")
        << "glossary"
        << "desktop entry `(\\S+)\\.desktop`" << QStringList{appId} << 1;
}

void TestPages::statesWhatTheProgramDoes()
{
    QFETCH(QString, source);
    QFETCH(QString, pattern);
    QFETCH(QStringList, values);
    QFETCH(int, matches);
    const QRegularExpression expression(pattern);
    QVERIFY2(expression.isValid(), qPrintable(expression.errorString()));
    int found = 0;
    // Lines wrap anywhere: the patterns see each run of blanks as one space.
    const QString text = texts.value(source).simplified();
    for (auto match = expression.globalMatch(text); match.hasNext(); ++found) {
        const QStringList captured = match.next().capturedTexts().mid(1);
        QCOMPARE(captured, values);
    }
    QVERIFY2(found == matches, qPrintable(QStringLiteral("%1 says \"%2\" %3 times, not %4")
                                              .arg(source, pattern)
                                              .arg(found)
                                              .arg(matches)));
}

// Without a display, with no server at the display named, or with a platform
// Qt does not have, the program ends with the status the pages state, and that
// status is not success.
void TestPages::exitsAsThePagesSay_data()
{
    QTest::addColumn<QStringList>("environment"); // set after DISPLAY and the rest are removed

    QTest::newRow("no display") << QStringList{};
    QTest::newRow("no server at the display") << QStringList{"DISPLAY=:65000"};
    QTest::newRow("unknown platform")
        << QStringList{"DISPLAY=:65000", "QT_QPA_PLATFORM=nosuchplugin"};
}

void TestPages::exitsAsThePagesSay()
{
    QFETCH(QStringList, environment);
    QVERIFY(noDisplayStatus != 0);
    QProcess program;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        variables.remove(QLatin1StringView(variable));
    for (const QString &setting : environment)
        variables.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    program.setProcessEnvironment(variables);
    program.start(QStringLiteral(VELARIN_PROGRAM), {});
    QVERIFY(program.waitForFinished(15000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), noDisplayStatus);
}

// The variables that name the locale of the numbers, in the order the pages
// give: the first that is set and not empty counts; with none, a point.
void TestPages::readsTheLocaleAsThePagesSay_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("English page")
        << "English page"
        << "(\\w+), (\\w+), (\\w+) The first of these that is set and not empty, in this order,";
    QTest::newRow("Chinese page")
        << "Chinese page"
        << "(\\w+), (\\w+), (\\w+) 按此顺序，第一个已设置且不为空的变量指定区域设置";
}

void TestPages::readsTheLocaleAsThePagesSay()
{
    QFETCH(QString, page);
    QFETCH(QString, pattern);
    const QRegularExpressionMatch match =
        QRegularExpression(pattern).match(texts.value(page).simplified());
    QVERIFY2(match.hasMatch(), qPrintable(page + QStringLiteral(" names no locale variables")));
    const QStringList variables = match.capturedTexts().mid(1);
    const QStringList locales{QStringLiteral("de_DE"), QStringLiteral("fr_CH"),
                              QStringLiteral("en_US")};

    QHash<QString, QByteArray> saved;
    for (const QString &variable : variables)
        saved[variable] = qgetenv(qPrintable(variable));
    const auto restore = qScopeGuard([&] {
        for (const QString &variable : variables) {
            if (saved[variable].isNull())
                qunsetenv(qPrintable(variable));
            else
                qputenv(qPrintable(variable), saved[variable]);
        }
    });
    // Each in turn is the first one set; the one before it is set but empty.
    for (qsizetype first = 0; first < variables.size(); ++first) {
        for (qsizetype i = 0; i < variables.size(); ++i) {
            const QByteArray name = variables[i].toLatin1();
            if (i >= first)
                qputenv(name, locales[i].toLatin1() + ".UTF-8");
            else if (i == first - 1)
                qputenv(name, "");
            else
                qunsetenv(name);
        }
        QCOMPARE(userNumberLocale().name(), locales[first]);
    }
    for (const QString &variable : variables)
        qunsetenv(qPrintable(variable));
    QCOMPARE(userNumberLocale().decimalPoint(), QStringLiteral("."));
}

// Each example of each page, with its inputs, method and results as it states them.
void TestPages::givesTheExamplesResults_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("example");
    for (const Words &words : pageWords) {
        const QString text = texts.value(QLatin1StringView(words.name));
        QStringList examples = paragraphs(sectionLines(text, QString::fromUtf8(words.examples)));
        // The section on aiming against a wall has examples of its own.
        for (const QString &paragraph :
             paragraphs(sectionLines(text, QString::fromUtf8(words.aiming)))) {
            if (paragraph.startsWith(QString::fromUtf8(words.forExample)))
                examples << paragraph;
        }
        if (examples.isEmpty())
            QTest::newRow(words.name) << QString::fromLatin1(words.name) << QString();
        for (qsizetype i = 0; i < examples.size(); ++i)
            QTest::addRow("%s, example %d", words.name, int(i + 1))
                << QString::fromLatin1(words.name) << examples[i];
    }
}

void TestPages::givesTheExamplesResults()
{
    QFETCH(QString, page);
    QFETCH(QString, example);
    QVERIFY2(!example.isEmpty(), "the page has no examples");
    const Words &words = *std::find_if(std::begin(pageWords), std::end(pageWords),
                                       [&](const Words &w) { return page == w.name; });
    const auto captured = [&](const QString &pattern, int group = 1) {
        return QRegularExpression(pattern).match(example).captured(group);
    };

    AimFields fields;
    fields.distanceText = captured(QString::fromUtf8(words.fields[0]));
    fields.heightText = captured(QString::fromUtf8(words.fields[1]));
    fields.reachText = captured(QString::fromUtf8(words.fields[2]));
    const bool standard = example.contains(QString::fromUtf8(controlRow("Option1").text));
    const bool required = example.contains(QString::fromUtf8(controlRow("Option2").text));
    QVERIFY2(standard != required, "the example chooses no method, or both");
    fields.method = standard ? AimMethod::StandardSlope : AimMethod::RequiredReach;
    QVERIFY2(!fields.distanceText.isEmpty() && !fields.heightText.isEmpty(),
             "the example gives no distance or no height");
    QVERIFY2(standard || !fields.reachText.isEmpty(), "the example gives no required reach");
    const AimOutcome outcome = calculateAim(fields);

    int results = 0;
    for (const CaptionedRow &row : resultRows) {
        const QString caption = QString::fromUtf8(row.caption->text);
        const auto text =
            std::find_if(std::begin(resultTexts), std::end(resultTexts), [&](const ResultText &r) {
                return row.value->name == std::string_view(r.label);
            });
        QVERIFY(text != std::end(resultTexts));
        QString stated =
            captured(QString::fromUtf8(words.shows)
                         .replace(QStringLiteral("CAPTION"), QRegularExpression::escape(caption)),
                     2);
        if (stated.isEmpty() && words.showsAfter)
            stated = captured(
                QString::fromUtf8(words.showsAfter)
                    .replace(QStringLiteral("CAPTION"), QRegularExpression::escape(caption)),
                1);
        if (stated.isEmpty())
            continue;
        ++results;
        QCOMPARE((outcome.*(text->text)).value_or(QStringLiteral("(none)")), stated);
    }
    QVERIFY2(results > 0, "the example states no result");
}

// Each row of a page's table of required reaches for a lamp that states its
// slope: its headlamp height H, then R for each slope p (in percent) of the
// table's head. The page's formula for R is read with it.
void TestPages::givesTheSlopesOfTheTable_data()
{
    QTest::addColumn<QString>("formulaFactor"); // F of R = F × H ÷ p
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("slope");
    QTest::addColumn<QString>("reach");
    for (const Words &words : pageWords) {
        const QStringList lines = sectionLines(texts.value(QLatin1StringView(words.name)),
                                               QString::fromUtf8(words.aiming));
        const QString factor = QRegularExpression(QStringLiteral("R = (\\S+) × H ÷ p(?!\\w)"))
                                   .match(lines.join(u' ').simplified())
                                   .captured(1);
        const QRegularExpression head(QStringLiteral("^\\s+H((?:\\s+\\S+ %)+)\\s*$"));
        const QRegularExpression row(
            QStringLiteral("^\\s+(\\S+) %1((?:\\s+\\S+)+)\\s*$").arg(words.centimetres));
        QStringList slopes;
        int rows = 0;
        for (const QString &line : lines) {
            if (slopes.isEmpty()) {
                const QString found = head.match(line).captured(1);
                slopes = found.split(u'%', Qt::SkipEmptyParts);
                for (QString &slope : slopes)
                    slope = slope.trimmed();
                continue;
            }
            if (line.trimmed().isEmpty())
                break; // the table ends at a blank line
            const QRegularExpressionMatch match = row.match(line);
            if (!match.hasMatch())
                continue; // the rule under the head
            const QStringList reaches = match.captured(2).split(u' ', Qt::SkipEmptyParts);
            ++rows;
            for (qsizetype i = 0; i < std::max(slopes.size(), reaches.size()); ++i)
                QTest::addRow("%s: %s %s, %s %%", words.name, qPrintable(match.captured(1)),
                              words.centimetres, qPrintable(slopes.value(i)))
                    << factor << match.captured(1) << slopes.value(i) << reaches.value(i);
        }
        if (rows == 0)
            QTest::newRow(words.name) << factor << QString() << QString() << QString();
    }
}

// The table's R is the formula's, rounded as the window shows a result; typed
// into 需要的照射距离 with the row's height, it makes calculateAim's cut-off
// fall the column's slope, as the table rounds it.
void TestPages::givesTheSlopesOfTheTable()
{
    QFETCH(QString, formulaFactor);
    QFETCH(QString, height);
    QFETCH(QString, slope);
    QFETCH(QString, reach);
    QVERIFY2(!height.isEmpty(), "the page has no table of required reaches");
    QVERIFY2(!formulaFactor.isEmpty(), "the page gives no formula for R");
    QVERIFY2(!slope.isEmpty() && !reach.isEmpty(), "the row has not one R for each slope");
    const double h = height.toDouble(), p = slope.toDouble();
    QCOMPARE(reach, toText(formulaFactor.toDouble() * h / p));

    AimFields fields;
    fields.distanceText = QStringLiteral("1520");
    fields.heightText = height;
    fields.reachText = reach;
    fields.method = AimMethod::RequiredReach;
    const AimOutcome outcome = calculateAim(fields);
    QVERIFY(outcome.lowBeamHeight);
    const double fall = 100 * (h - *outcome.lowBeamHeight) / fields.distanceText.toDouble();
    const int decimals = int(slope.section(u'.', 1).size());
    QCOMPARE(QString::number(fall, 'f', decimals), slope);
}

// Each case that gives the status line a text, and a word of what a page says
// of that text, in the page's language; the README in English too, where it
// names the text.
void TestPages::tellsEachStatusWithItsCase_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("requiredReach");
    QTest::addColumn<QStringList>("typed"); // distance, height, reach
    QTest::addColumn<QString>("says");

    const QString english = QStringLiteral("English page"),
                  chinese = QStringLiteral("Chinese page");
    const struct {
        const char *name;
        bool requiredReach;
        QStringList typed;
        const char *englishWords, *chineseWords;
    } cases[] = {
        {"distance missing", false, {"", "80", ""}, "is missing", "缺少"},
        {"height missing", false, {"1520", "", ""}, "is missing", "缺少"},
        {"distance no number",
         false,
         {"abc", "80", ""},
         "车子离墙距离 holds no number",
         "“车子离墙距离”中不是数值"},
        {"height no number",
         false,
         {"1520", "80cm", ""},
         "车灯离地高度 holds no number",
         "“车灯离地高度”中不是数值"},
        {"required reach no number",
         true,
         {"1520", "80", "1,000"},
         "需要的照射距离 holds no number",
         "“需要的照射距离”中不是数值"},
        {"empty required reach", true, {"1520", "80", ""}, "需要的照射距离 is empty", "为空"},
        {"zero required reach", true, {"1520", "80", "0"}, "zero", "需要的照射距离为零"},
        {"result too large", false, {"1520", "1e308", ""}, "too large", "过大"},
    };
    for (const auto &c : cases) {
        QTest::addRow("English page, %s", c.name)
            << english << c.requiredReach << c.typed << c.englishWords;
        QTest::addRow("Chinese page, %s", c.name)
            << chinese << c.requiredReach << c.typed << c.chineseWords;
        QTest::addRow("README, %s", c.name)
            << QStringLiteral("README") << c.requiredReach << c.typed << c.englishWords;
    }
}

void TestPages::tellsEachStatusWithItsCase()
{
    QFETCH(QString, page);
    QFETCH(bool, requiredReach);
    QFETCH(QStringList, typed);
    QFETCH(QString, says);

    Form1 form;
    const char *const fields[] = {"Text1", "Text2", "Text3"};
    if (requiredReach)
        form.findChild<QRadioButton *>(QStringLiteral("Option2"))->click();
    for (int i = 0; i < 3; ++i)
        form.findChild<QLineEdit *>(QLatin1StringView(fields[i]))->setText(typed[i]);
    form.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    const QString status = form.findChild<QLabel *>(QStringLiteral("Label11"))->text();
    QVERIFY(!status.isEmpty());

    // The README tells a status text as "TEXT when ..." or "TEXT for ...", in a
    // list of them, or leaves it to the manual page.
    if (page == QLatin1StringView("README")) {
        const QString readme = texts.value(page).simplified();
        if (!readme.contains(status))
            return;
        const QString told =
            QRegularExpression(QRegularExpression::escape(status) +
                               QStringLiteral(" (?:when|for) (.+?)(?:,|\\.| and )"))
                .match(readme)
                .captured(1);
        QVERIFY2(told.contains(says),
                 qPrintable(QStringLiteral("the README tells %1 as \"%2\", which does not say %3")
                                .arg(status, told, says)));
        return;
    }

    // The page's entry for that text: its tag line, then the lines set deeper.
    const Words &words = *std::find_if(std::begin(pageWords), std::end(pageWords),
                                       [&](const Words &w) { return page == w.name; });
    const QStringList lines = sectionLines(texts.value(page), QString::fromUtf8(words.diagnoses));
    const qsizetype tag = lines.indexOf(QStringLiteral("       ") + status);
    QVERIFY2(tag >= 0, qPrintable(page + QStringLiteral(" has no entry for ") + status));
    QString entry;
    for (qsizetype i = tag + 1; i < lines.size() && lines[i].startsWith(QStringLiteral("        "));
         ++i)
        entry += u' ' + lines[i].trimmed();
    QVERIFY2(entry.contains(says),
             qPrintable(page + QStringLiteral(": ") + status + QStringLiteral(" is told as") +
                        entry + QStringLiteral(", which does not say ") + says));
}

QTEST_MAIN(TestPages)
#include "tst_pages.moc"
