// Tests of the aim calculation: the number conversions, the formulas with
// their failures, the calculate command, and a randomised comparison of the
// formulas against a quadruple-precision oracle (aim_oracle.h): their values
// within the roundings of their steps, and the steps' double exactly.

#include "aim_formulas.h"
#include "aim_oracle.h"
#include "calculate_aim.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTest>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

// Feeds typed texts and doubles through the number conversions, the aim formulas and the calculate
// command, and compares what comes back with tabulated or independently computed results. A slot
// ending in _data fills a table, and the test of the same name fetches one row of it per run; the
// two types registered here travel through such columns. The conversions read the process-wide
// default QLocale, so tests that need another one put a LocaleScope around their work. Doubles are
// compared as 17-digit text or bit for bit, and optional results as readable strings. The random
// test closes the loop: it prints doubles as text, computes from the text and checks the answer
// against the oracle in two ways.
Q_DECLARE_METATYPE(AimMethod)
Q_DECLARE_METATYPE(std::optional<AimFailure>)

namespace
{

// Texts compared in tests: an absent result reads as "(absent)".
const QString absent = QStringLiteral("(absent)");

// Turns an optional text into a plain one, so that a comparison covers presence and content at
// once and a failed QCOMPARE prints both sides in words.
QString shown(const std::optional<QString> &text)
{
    return text.value_or(absent);
}

// Gives a failure a word for test messages. The switch has no default label, so compilers that
// check switches over enums can point out an enumerator added later; until it gets a case it reads
// as "?".
QString shown(const std::optional<AimFailure> &failure)
{
    if (!failure)
        return QStringLiteral("none");
    switch (*failure) {
    case AimFailure::NotANumber:
        return QStringLiteral("not a number");
    case AimFailure::DivisionByZero:
        return QStringLiteral("division by zero");
    case AimFailure::BeyondDoubleRange:
        return QStringLiteral("beyond double range");
    }
    return QStringLiteral("?");
}

// Writes 17 significant digits, which is enough to tell any two different finite nonzero doubles
// apart. Comparing these texts is stricter than QCOMPARE on two doubles, which accepts a small
// relative difference. Both zeros print as "0", so where the sign of a zero matters the tests
// compare bits instead.
QString exact(double value)
{
    return QString::number(value, 'g', 17);
}

// Sets the default locale for one test and restores the previous one.
class LocaleScope
{
public:
    // The body runs after the member below is initialised, so the earlier default is already
    // stored when the new one is set.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(saved); }

private:
    // A default-constructed QLocale is a copy of the default locale of that moment. It has no
    // initialiser because this is exactly the value to keep: the one in force before the
    // constructor body replaces it.
    QLocale saved;
};

} // namespace

// Qt Test finds the private slots through the meta-object, runs initTestCase first and then the
// tests in the order of their declaration. A _data slot is not a test of its own; it runs before
// the test it is named after, so the two names must match exactly.
class TestCalc : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test and makes the expectations independent of the machine's
    // language. Tests that set no locale themselves, such as convertsNumbers and
    // formatsResultsInFewerDigits, rely on it: in zh_CN the point is decimal, the comma groups
    // digits and the exponent prints as a capital E.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void convertsNumbers_data();
    void convertsNumbers();
    void refusesNonNumbers_data();
    void refusesNonNumbers();
    void convertsInLocale_data();
    void convertsInLocale();
    void readsLocaleOwnSymbols_data();
    void readsLocaleOwnSymbols();
    void readsBackWhatItPrintsInEveryLocale();
    void followsUserNumberLocale_data();
    void followsUserNumberLocale();
#ifdef Q_OS_WIN
    void followsRegionalSettings();
#endif
    void formatsResults_data();
    void formatsResults();
    void formatsResultsInFewerDigits_data();
    void formatsResultsInFewerDigits();
    void followsDefaultLocaleChanges();

    void computesFormulas_data();
    void computesFormulas();
    void reportsFormulaFailures_data();
    void reportsFormulaFailures();

    void calculatesOutcome_data();
    void calculatesOutcome();

    void calculatesInLocale_data();
    void calculatesInLocale();

    void agreesWithQuadPrecisionOracle();
    void convertsLongTexts_data();
    void convertsLongTexts();
};

// Texts that must convert in zh_CN. A plain literal streamed into a QString column is decoded as
// UTF-8, which lets rows hold full-width and invisible characters directly. The number has to be
// written as a double, 1520.0 and not 1520, because Qt Test checks the type of a streamed value
// against its column.
void TestCalc::convertsNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");

    QTest::newRow("integer") << "1520" << 1520.0;
    QTest::newRow("leading zero") << "080" << 80.0;
    QTest::newRow("decimal") << "65.5" << 65.5;
    QTest::newRow("negative") << "-30" << -30.0;
    QTest::newRow("plus sign") << "+80" << 80.0;
    QTest::newRow("exponent") << "1e308" << 1e308;
    // 1e-310 lies below the smallest normal double, about 2.2e-308, but still has a denormal
    // value. It must come back as that value, neither refused as an underflow nor flushed to zero.
    QTest::newRow("denormal") << "1e-310" << 1e-310;
    QTest::newRow("blanks around") << " 80 " << 80.0;
    QTest::newRow("full-width digits") << "８０" << 80.0;
    QTest::newRow("full-width point") << "１５２０．５" << 1520.5;
    QTest::newRow("full-width minus") << "－３０" << -30.0;
    QTest::newRow("ideographic spaces") << "\u300080\u3000" << 80.0;
    // Long texts, which QLocale reads whole.
    const QString blanks(5000, u' ');
    QTest::newRow("thousands of blanks around") << blanks + "80" + blanks << 80.0;
    // The length of a text says nothing about the size of its number: these 5002 characters stand
    // for 80. A limit on length, or a count of digits that includes leading zeros, would refuse
    // this row.
    QTest::newRow("thousands of leading zeros") << QString(5000, u'0') + "80" << 80.0;
    QTest::newRow("zeros before the point only") << "-" + QString(5000, u'0') + ".5" << -0.5;
    // After 2000 leading zeros come 309 digits, a 1 and 308 zeros, which is 1e308 and below the
    // largest double of about 1.797e308. The refused counterpart in refusesNonNumbers_data has a 1
    // and 400 zeros, so the two rows bracket the limit.
    QTest::newRow("309 digits, the largest decimal order")
        << QString(2000, u'0') + "1" + QString(308, u'0') << 1e308;
    // The 5001 significant digits must round to the nearest double, which prints in 17 digits as
    // 1.5555555555555556.
    QTest::newRow("long fraction") << "1." + QString(5000, u'5') << 1.5555555555555556;
    // The exponent is 3001 characters long but its value is 1, so the text means 8 x 10 = 80.
    // Digits of an exponent have to be judged by value too, not by their number.
    QTest::newRow("long exponent") << "8e" + QString(3000, u'0') + "1" << 80.0;
    // Invisible characters pasted with a number: the text reads as 1520.
    QTest::newRow("zero-width space inside") << "15\u200B20" << 1520.0;
    QTest::newRow("zero-width non-joiner") << "15\u200C20" << 1520.0;
    QTest::newRow("zero-width joiner") << "15\u200D20" << 1520.0;
    QTest::newRow("word joiner") << "15\u206020" << 1520.0;
    QTest::newRow("byte order mark first") << "\uFEFF1520" << 1520.0;
    QTest::newRow("soft hyphen") << "15\u00AD20" << 1520.0;
    // Five different invisible characters stand before, between and after the visible ones. With
    // them dropped, "-65.5" is left, so the sign must still be recognised as leading although it
    // is not the first character stored.
    QTest::newRow("invisible around sign and point")
        << "\u200B-\u200D65\u2060.\u00AD5\uFEFF" << -65.5;
    QTest::newRow("invisible between blanks and digits") << " \u200B80\u200B " << 80.0;
    // Needs both treatments in one text: the full-width digits fold to 1520 and the zero-width
    // space between them disappears.
    QTest::newRow("invisible in full-width digits") << "１５\u200B２０" << 1520.0;
    QTest::newRow("invisible in an exponent") << "1e\u200B3" << 1000.0;
    // Long texts of such characters: each is folded or dropped wherever it stands.
    QTest::newRow("1520 and a thousand zero-width spaces")
        << "1520" + QString(1000, QChar(0x200B)) << 1520.0;
    QTest::newRow("a thousand zero-width joiners inside")
        << "15" + QString(1000, QChar(0x200D)) + "20" << 1520.0;
    QTest::newRow("a thousand full-width zeros before full-width 80")
        << QString(1000, QChar(0xFF10)) + "８０" << 80.0;
    QTest::newRow("a thousand ideographic spaces around")
        << QString(1000, QChar(0x3000)) + "80" + QString(1000, QChar(0x3000)) << 80.0;
}

void TestCalc::convertsNumbers()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    const std::optional<double> converted = toNumber(text);
    // Has to come before the dereference below: when it fails, the macro returns from the test, so
    // an empty optional is not read. The message is cut to 60 characters because some rows are
    // thousands of characters long.
    QVERIFY2(converted, qPrintable(text.left(60)));
    QCOMPARE(exact(*converted), exact(number));
}

// Texts that must give no number in zh_CN. Several are the accepted texts of convertsNumbers_data
// with one thing changed, so a more lenient conversion shows up here first.
void TestCalc::refusesNonNumbers_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("ideographic space only") << "\u3000";
    QTest::newRow("letters") << "abc";
    QTest::newRow("unit after number") << "80cm";
    QTest::newRow("inner blank") << "8 0";
    // 200000 characters in which digits and blanks alternate. Blanks are accepted around a number
    // but not within it, however often they occur.
    QTest::newRow("a long text of digits and blanks") << QString("1 ").repeated(100000);
    QTest::newRow("ten million digits, beyond the double range") << QString(10'000'000, u'1');
    // A 1 followed by 400 zeros is 1e400, beyond the double range. The 2000 zeros in front must
    // not hide that.
    QTest::newRow("401 digits after leading zeros")
        << QString(2000, u'0') + "1" + QString(400, u'0');
    QTest::newRow("a long text with a letter at its end") << QString(5000, u'1') + "x";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("group separator") << "1,520";
    // A double has values for these words, but none of them is a length, so they are refused along
    // with the infinities below. The full-width spelling further down folds to the same word and
    // must be refused after the folding as well.
    QTest::newRow("nan") << "nan";
    QTest::newRow("NaN") << "NaN";
    QTest::newRow("inf") << "inf";
    QTest::newRow("-inf") << "-inf";
    QTest::newRow("full-width nan") << "ｎａｎ";
    // The number is well formed but larger than any finite double. It has to be refused here
    // rather than reach the formulas as infinity.
    QTest::newRow("beyond double range") << "1e400";
    // A reader takes this for 100, while folding the superscript to a plain digit, as NFKC
    // normalisation does, would give 102. Refusing it avoids a silent wrong number, so the folding
    // of full-width forms must not extend to superscripts.
    QTest::newRow("superscript digit") << "10²";
    QTest::newRow("NUL") << QString(QChar(0));
    QTest::newRow("lone surrogate") << QString(QChar(0xD800));
    // Direction marks are invisible too, but unlike the zero-width characters of
    // convertsNumbers_data they are not dropped: in this locale they refuse the text. Locales
    // whose own signs contain such a mark are covered by readsLocaleOwnSymbols.
    QTest::newRow("right-to-left mark") << "\u200F80";
    QTest::newRow("left-to-right mark") << "\u200E80";
    QTest::newRow("direction mark inside") << "15\u200E20";
    // Each shows in an order other than the stored one: "\u202E0251" shows
    // as 1520 but is 0251, and is neither.
    QTest::newRow("right-to-left override") << "\u202E0251";
    QTest::newRow("left-to-right override") << "\u202D1520";
    QTest::newRow("left-to-right embedding") << "\u202A1520\u202C";
    QTest::newRow("right-to-left embedding") << "\u202B1520\u202C";
    QTest::newRow("pop directional formatting") << "1520\u202C";
    QTest::newRow("left-to-right isolate") << "\u20661520\u2069";
    QTest::newRow("right-to-left isolate") << "\u20670251\u2069";
    QTest::newRow("first strong isolate") << "\u20681520\u2069";
    QTest::newRow("pop directional isolate") << "1520\u2069";
    // Once the invisible character is dropped nothing is left, and that has to count as no number,
    // as the empty text does, rather than as zero.
    QTest::newRow("zero-width space only") << "\u200B";
    QTest::newRow("invisible characters only") << "\uFEFF\u00AD\u2060";
    // Dropping the two zero-width spaces leaves "8 0", which still has a blank inside. The removal
    // must not make a text acceptable whose visible part is not.
    QTest::newRow("invisible around a blank inside") << "8\u200B \u200B0";
    QTest::newRow("group separator after zero-width space") << "1\u200B,520";
    QTest::newRow("group separator before word joiner") << "1,\u2060520";
    // The full-width comma folds to the ordinary one and the soft hyphen vanishes, leaving "1,520"
    // with its group separator, which is refused like the plain row above.
    QTest::newRow("full-width group separator, soft hyphen") << "1\u00AD，520";
}

void TestCalc::refusesNonNumbers()
{
    QFETCH(QString, text);
    QVERIFY(!toNumber(text));
}

void TestCalc::convertsInLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("converts");

    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("de_DE decimal comma") << german << "65,5" << true;
    // In German the point groups digits, so this text could be meant as 1520 or, by someone used
    // to the decimal point, as 1.52. Refusing group separators keeps either from being chosen
    // silently.
    QTest::newRow("de_DE point is a group separator") << german << "1.520" << false;
    QTest::newRow("C decimal point") << QLocale::c() << "65.5" << true;
    QTest::newRow("C group separator") << QLocale::c() << "1,520" << false;
}

void TestCalc::convertsInLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(bool, converts);
    LocaleScope scope(locale);
    const std::optional<double> converted = toNumber(text);
    QCOMPARE(converted.has_value(), converts);
    // The rows that convert all stand for 65.5, which is why the table has no column for the
    // number; a new converting row must use the same value or add one.
    if (converts)
        QCOMPARE(*converted, 65.5);
}

// Locales whose signs carry direction marks or whose exponent is several
// characters: their own forms convert, and a stray mark or separator still
// refuses the text. NaN marks a text that must be refused.
void TestCalc::readsLocaleOwnSymbols_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");

    const double refused = std::numeric_limits<double>::quiet_NaN();
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    const QLocale hebrew(QLocale::Hebrew, QLocale::Israel);
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    // The signs are asked of QLocale instead of being typed out, so the row holds whichever
    // characters Qt's locale data uses for them. The rest is 9, the Arabic decimal separator and
    // 99, in Arabic-Indic digits.
    QTest::newRow("ar_EG own minus")
        << arabic << arabic.negativeSign() + "\u0669\u066B\u0669\u0669" << -9.99;
    // The digits are 1 and 300, joined by the locale's exponent symbol and its own minus: 1e-300.
    // A minus carrying a direction mark thus has to be recognised after the exponent as well as at
    // the start.
    QTest::newRow("ar_EG own exponent and minus")
        << arabic << "\u0661" + arabic.exponential() + arabic.negativeSign() + "\u0663\u0660\u0660"
        << 1e-300;
    QTest::newRow("ar_EG result of the required reach")
        << arabic
        << arabic.negativeSign() + "\u0661" + arabic.exponential() + arabic.positiveSign() +
               "\u0662\u0669\u0668"
        << -1e298;
    // The plain ASCII minus is accepted beside the locale's own one, here before the Arabic-Indic
    // digits of 65.
    QTest::newRow("ar_EG ASCII minus") << arabic << "-\u0666\u0665" << -65.0;
    // A direction mark is accepted as part of a sign that the locale itself writes so. Here it
    // stands before a digit and belongs to no sign, and in the next row it follows the minus; both
    // texts are refused, so marks cannot simply be stripped.
    QTest::newRow("ar_EG letter mark alone") << arabic << "\u061C\u0666\u0665" << refused;
    QTest::newRow("ar_EG mark after the minus") << arabic << "-\u061C\u0666\u0665" << refused;
    QTest::newRow("ar_EG isolated number") << arabic << "\u2067\u0666\u0665\u2069" << refused;
    QTest::newRow("ar_EG group separator") << arabic << "\u0661\u066C\u0665\u0662\u0660" << refused;
    QTest::newRow("fa_IR own minus")
        << persian << persian.negativeSign() + "\u06F6\u06F5\u066B\u06F5" << -65.5;
    QTest::newRow("fa_IR own exponent")
        << persian << "\u06F1" + persian.exponential() + persian.positiveSign() + "\u06F3"
        << 1000.0;
    QTest::newRow("fa_IR override") << persian << "\u202E\u06F6\u06F5" << refused;
    QTest::newRow("he_IL own minus") << hebrew << hebrew.negativeSign() + "30" << -30.0;
    QTest::newRow("he_IL right-to-left mark") << hebrew << "\u200F-30" << refused;
    QTest::newRow("he_IL group separator") << hebrew << "1,520" << refused;
    // The Swedish exponent symbol is more than one character long, so a conversion that looks for
    // a single E would miss it. The text means 1.5 x 10 to the power -3, which is 0.0015.
    QTest::newRow("sv_SE own exponent")
        << swedish << "1,5" + swedish.exponential() + swedish.negativeSign() + "3" << 0.0015;
    QTest::newRow("sv_SE point") << swedish << "1.5" << refused;
}

void TestCalc::readsLocaleOwnSymbols()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(double, number);
    const LocaleScope scope(locale);
    const std::optional<double> converted = toNumber(text);
    // NaN does not compare equal even to itself, so the marker has to be tested with isnan. The
    // return keeps the checks for accepted texts from running on a refused one.
    if (std::isnan(number)) {
        // When this check passes the optional is empty, and value_or gives the message something
        // to print in that case without reading a missing value.
        QVERIFY2(!converted, qPrintable(exact(converted.value_or(0))));
        return;
    }
    QVERIFY(converted);
    QCOMPARE(exact(*converted), exact(number));
}

// Whatever a result label shows, whole or in fewer digits, converts back in
// the same locale to the double that the shown text stands for, in every
// locale Qt knows. Near the top of the double range, where rounding to the
// nearest would give a number beyond it (1.8E+308 in one digit is 2E+308),
// the text stands for the same digits cut toward zero (1E+308).
void TestCalc::readsBackWhatItPrintsInEveryLocale()
{
    // Besides ordinary results the list holds both ends of the double range and several values
    // just under the top, which overflow at different lengths. 1.7976e308 rounds beyond the range
    // in one to four digits (2, 1.8, 1.80 and 1.798) but fits in five, while the largest double
    // still overflows in five as 1.7977 and fits in six as 1.79769.
    const double values[] = {0,
                             7,
                             -30,
                             65.5,
                             12160,
                             -0.123456789,
                             63.421052631578945,
                             123456.789,
                             -1.2345678e14,
                             -6.578947368421053e305,
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             1.5e308,
                             -1.75e308,
                             1.79e308,
                             1.7976e308,
                             -1e298,
                             1e-300,
                             -2.2250738585072014e-308,
                             std::numeric_limits<double>::denorm_min(),
                             -0.000123456};
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // Without this check, a Qt that returned few locales or none would let the loops below run
    // almost empty and the test pass having compared nothing.
    QVERIFY(locales.size() > 500);
    int compared = 0;
    QStringList ruled; // locales whose printed forms QLocale itself does not read back
    for (const QLocale &locale : locales) {
        const LocaleScope scope(locale);
        // A copy used only to learn whether QLocale reads a printed text by itself. Its group
        // options forbid separators in both directions, so that its answer concerns signs, digits
        // and exponent. The result goes into the closing report and decides no check.
        QLocale numbers = locale;
        numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        for (const double value : values) {
            for (int digits = 1; digits <= 6; ++digits) {
                // Six digits is the full form a result is shown in, so that round uses the
                // overload without a digit count. The other rounds ask for one to five digits,
                // giving six texts for each value.
                const QString text = digits == 6 ? toText(value) : toText(value, digits);
                double denoted = QString::number(value, 'g', digits).toDouble();
                if (!std::isfinite(denoted)) {
                    // Its first digits in C's exponent form, the rest dropped.
                    const QString exact17 = QString::number(value, 'e', 16);
                    const qsizetype mark = exact17.indexOf(u'e');
                    // Counts the characters to keep: a minus if there is one, the digits, and the
                    // point when more than one digit is wanted. For -1.75e308 in two digits that
                    // is 1 + 2 + 1 = 4, so "-1.7" joined to "e+308" gives -1.7e308.
                    const qsizetype kept = (value < 0 ? 1 : 0) + digits + (digits > 1 ? 1 : 0);
                    denoted = (exact17.left(kept) + exact17.mid(mark)).toDouble();
                }
                const std::optional<double> converted = toNumber(text);
                const QString where =
                    QStringLiteral("%1: %2 in %3 digits, shown %4")
                        .arg(locale.name(), exact(value), QString::number(digits), text);
                // Stops the test before the dereferences below if the text did not convert, and
                // names the locale, value and digit count, which a plain failure inside three
                // nested loops would not tell.
                QVERIFY2(converted, qPrintable(where));
                bool ok = false;
                numbers.toDouble(text, &ok);
                if (!ok && !ruled.contains(locale.name()))
                    ruled << locale.name();
                // Comparing bits leaves no tolerance and also tells the two zeros apart, so a
                // shown "0" has to come back as the positive zero.
                QVERIFY2(std::bit_cast<quint64>(*converted) == std::bit_cast<quint64>(denoted),
                         qPrintable(where + " read as " + exact(*converted)));
                ++compared;
            }
        }
    }
    // The casts match the %lld placeholders, since the sizes are of type qsizetype, whose width
    // depends on the platform.
    qInfo("%lld locales, %d texts read back; %lld through the locale's own symbols: %s",
          qlonglong(locales.size()), compared, qlonglong(ruled.size()),
          qPrintable(ruled.join(u' ')));
}

// An empty column means that the variable is unset during the row. Each later row sets one
// variable more and keeps a different language in the weaker ones, so the expected name shows
// which variable won.
void TestCalc::followsUserNumberLocale_data()
{
    QTest::addColumn<QString>("all");
    QTest::addColumn<QString>("numeric");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("name");

    QTest::newRow("nothing set") << ""
                                 << ""
                                 << ""
                                 << "C";
    QTest::newRow("LANG alone") << ""
                                << ""
                                << "de_DE.UTF-8"
                                << "de_DE";
    QTest::newRow("LC_NUMERIC beats LANG") << ""
                                           << "de_DE.UTF-8"
                                           << "en_US.UTF-8"
                                           << "de_DE";
    QTest::newRow("LC_ALL beats both") << "zh_CN.UTF-8"
                                       << "de_DE.UTF-8"
                                       << "en_US.UTF-8"
                                       << "zh_CN";
}

void TestCalc::followsUserNumberLocale()
{
#ifdef Q_OS_WIN
    QSKIP("Windows reads no locale variables: followsRegionalSettings checks its number locale");
#endif
    QFETCH(QString, all);
    QFETCH(QString, numeric);
    QFETCH(QString, lang);
    const char *variables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    QByteArray saved[3];
    // Takes the values before any variable is changed. For an unset variable qgetenv returns a
    // null array, which the guard tells apart from one that was set.
    for (int i = 0; i < 3; ++i)
        saved[i] = qgetenv(variables[i]);
    // Restores the environment on every way out of the function, including the early return of a
    // failed QTEST. Variables that were unset are removed again instead of being left behind
    // empty, so later tests see the environment as it was.
    const auto restore = qScopeGuard([&] {
        for (int i = 0; i < 3; ++i)
            saved[i].isNull() ? qunsetenv(variables[i]) : qputenv(variables[i], saved[i]);
    });
    const QString values[] = {all, numeric, lang};
    for (int i = 0; i < 3; ++i)
        values[i].isEmpty() ? qunsetenv(variables[i]) : qputenv(variables[i], values[i].toLatin1());
    // QLocale::name gives language and territory without the encoding, so "de_DE.UTF-8" is
    // expected back as "de_DE". QTEST compares the value with the named column of the current row.
    QTEST(userNumberLocale().name(), "name");
}

#ifdef Q_OS_WIN
// Sets LC_ALL to German and still expects the system locale, which on Windows follows the user's
// regional settings. The guard undoes the variable when the function ends, whether or not the
// comparison holds.
void TestCalc::followsRegionalSettings()
{
    // A locale variable set all the same changes nothing.
    const QByteArray saved = qgetenv("LC_ALL");
    const auto restore =
        qScopeGuard([&] { saved.isNull() ? qunsetenv("LC_ALL") : qputenv("LC_ALL", saved); });
    qputenv("LC_ALL", "de_DE.UTF-8");
    QCOMPARE(userNumberLocale(), QLocale::system());
}
#endif

void TestCalc::formatsResultsInFewerDigits_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("text");

    QTest::newRow("tiny height, three digits") << 2.8449532e-15 << 3 << "2.84E-15";
    // The number needs five digits before the point and two were asked for, so the text changes to
    // exponent form instead of padding with zeros that would look significant.
    QTest::newRow("reach, two digits") << 12160.0 << 2 << "1.2E+04";
    // Rounding in two stages would go wrong here: six digits give 1.23450, and rounding that half
    // up to four gives 1.235. Straight from the value, 1.2344951 is nearer to 1.234.
    QTest::newRow("rounded from the value, not from its six digits") << 1.2344951 << 4 << "1.234";
    QTest::newRow("negative zero") << -0.0 << 1 << "0";
    // A request outside one to six digits is brought back to the nearest limit: nine gives the
    // six-digit text, and zero in the next row gives one digit, "6E+01".
    QTest::newRow("more than six asked") << 63.421052631578945 << 9 << "63.4211";
    QTest::newRow("fewer than one asked") << 63.421052631578945 << 0 << "6E+01";
}

void TestCalc::formatsResultsInFewerDigits()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QTEST(toText(value, digits), "text");
}

void TestCalc::formatsResults_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QTest::newRow("integer, no group separator") << chinese << 12160.0 << "12160";
    QTest::newRow("six significant digits") << chinese << 63.421052631578945 << "63.4211";
    QTest::newRow("negative") << chinese << -30.0 << "-30";
    // A zero result can carry a minus sign, for example from negating zero, and a label showing
    // "-0" would puzzle its reader, so the sign is dropped.
    QTest::newRow("negative zero") << chinese << -0.0 << "0";
    QTest::newRow("exponent form") << chinese << -6.578947368421053e305 << "-6.57895E+305";
    // This number has seven digits before the point, one more than the six significant ones shown,
    // so it takes exponent form, while 12160 above stays plain. The small e is the C locale's
    // exponent symbol; zh_CN prints a capital one.
    QTest::newRow("C locale") << QLocale::c() << 1234567.0 << "1.23457e+06";
    QTest::newRow("de_DE decimal comma")
        << QLocale(QLocale::German, QLocale::Germany) << 65.5 << "65,5";
    QTest::newRow("de_DE no group separator")
        << QLocale(QLocale::German, QLocale::Germany) << 12160.0 << "12160";
}

void TestCalc::formatsResults()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    LocaleScope scope(locale);
    QCOMPARE(toText(value), text);
}

// The conversions follow each change of the default locale, back and forth,
// whatever number options the new default carries.
void TestCalc::followsDefaultLocaleChanges()
{
    QLocale germanWithGroups(QLocale::German, QLocale::Germany);
    // With these options German would print and accept group separators. The rows using this
    // locale expect "6548,42" and "996360" without points and "6.555" refused, so the conversions
    // must apply their own options instead of taking over the default's.
    germanWithGroups.setNumberOptions(QLocale::DefaultNumberOptions);
    struct Step {
        QLocale locale;
        const char *height;  // typed into the height field
        const char *lowBeam; // the low-beam height at 1000 cm, or absent
        const char *reach;   // the low-beam reach, or absent
        bool converts;       // the height is a number in that locale
    };
    // The steps return to locales used before, so a conversion that kept the symbols of an earlier
    // default would fail at one of the changes. The numbers are 65.5 - 1000 x 5 / 760 = 58.9211
    // for the height and 65.5 x 152 = 9956 for the reach.
    const Step steps[] = {
        {QLocale(QLocale::Chinese, QLocale::China), "65.5", "58.9211", "9956", true},
        {QLocale(QLocale::German, QLocale::Germany), "65,5", "58,9211", "9956", true},
        {QLocale(QLocale::Chinese, QLocale::China), "65,5", "(absent)", "(absent)", false},
        {germanWithGroups, "6.555", "(absent)", "(absent)", false},
        {germanWithGroups, "6555", "6548,42", "996360", true},
        {QLocale::c(), "65.5", "58.9211", "9956", true},
    };
    // One scope serves the whole loop: the steps replace the default directly, and the destructor
    // puts back the locale from before the test, whichever step was the last to run or fail.
    LocaleScope scope(QLocale::c());
    for (const Step &step : steps) {
        QLocale::setDefault(step.locale);
        const AimOutcome outcome =
            calculateAim({"1000", step.height, "", AimMethod::StandardSlope});
        const QString where = step.locale.name() + QStringLiteral(" ") + step.height;
        QVERIFY2(shown(outcome.lowBeamHeightText) == step.lowBeam, qPrintable(where));
        QVERIFY2(shown(outcome.lowBeamReachText) == step.reach, qPrintable(where));
        QVERIFY2(toNumber(QString::fromUtf8(step.height)).has_value() == step.converts,
                 qPrintable(where));
    }
}

// Inputs are texts, as typed, and the expected values are compared to the last digit. Standard
// slope computes H - D x 5 / 760 and required reach H - D x H / R, so the order and rounding of
// the steps are part of what these rows fix.
void TestCalc::computesFormulas_data()
{
    QTest::addColumn<AimMethod>("method");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("reach");
    QTest::addColumn<double>("lowBeam");

    const AimMethod slope = AimMethod::StandardSlope;
    const AimMethod reach = AimMethod::RequiredReach;
    // 1520 x 5 / 760 = 10, and 80 - 10 = 70.
    QTest::newRow("slope 80 at 1520") << slope << "80"
                                      << "1520"
                                      << "" << 70.0;
    // Two rounded steps, D x 5 then / 760: not the same as D / 152.
    QTest::newRow("slope 70 at 1000") << slope << "70"
                                      << "1000"
                                      << "" << 63.421052631578945;
    // And not D / 760 x 5, which gives -1.9586842105263114.
    QTest::newRow("slope 80 at 12457.72") << slope << "80"
                                          << "12457.72"
                                          << "" << -1.9586842105263116;
    // A height of 70 reaches 70 x 152 = 10640, short of this wall. The beam would meet it below
    // the ground, 70 - 100 = -30, and that negative height is a result, not a failure.
    QTest::newRow("slope wall beyond reach") << slope << "70"
                                             << "15200"
                                             << "" << -30.0;
    QTest::newRow("slope height zero") << slope << "0"
                                       << "1520"
                                       << "" << -10.0;
    // Standard slope leaves the reach text unread, so letters in it do no harm. Reading all three
    // fields before looking at the method would turn this row into a failure.
    QTest::newRow("slope reach text ignored") << slope << "80"
                                              << "1520"
                                              << "abc" << 70.0;
    // D x 5 leaves the double range but not the extended one.
    QTest::newRow("slope distance 1e308") << slope << "80"
                                          << "1e308"
                                          << "" << -6.578947368421053e305;
    // 1000 x 70 / 5000 = 14, and 70 - 14 = 56.
    QTest::newRow("reach 70 at 1000 for 5000") << reach << "70"
                                               << "1000"
                                               << "5000" << 56.0;
    QTest::newRow("reach typed with leading zero") << reach << "70"
                                                   << "1000"
                                                   << "05000" << 56.0;
    // The quotient turns negative, so the result lies above the lamp: 70 + 14 = 84. A negative
    // reach is computed like any other; among readable reaches it is zero that is refused as a
    // divisor.
    QTest::newRow("reach negative") << reach << "70"
                                    << "1000"
                                    << "-5000" << 84.0;
    // D x H rounded to the extended format and then to double before the
    // division: rounded once, to either, the result ends in ...992 or ...985.
    QTest::newRow("reach product rounded twice") << reach << "81.30"
                                                 << "6275.48"
                                                 << "5000" << -20.739304799999999;
}

void TestCalc::computesFormulas()
{
    QFETCH(AimMethod, method);
    QFETCH(QString, height);
    QFETCH(QString, distance);
    QFETCH(QString, reach);
    QFETCH(double, lowBeam);
    // The formula takes height before distance, while AimFields lists distance before height. Both
    // are strings, so swapping them compiles and shows only in the numbers.
    const AimValue result = lowBeamHeight(method, height, distance, reach);
    QCOMPARE(shown(result.failure), QStringLiteral("none"));
    QCOMPARE(exact(result.value), exact(lowBeam));
}

// Each failure, and the status line's words for it, which name the field whose
// text is no number: the first of height, distance and reach in that order.
void TestCalc::reportsFormulaFailures_data()
{
    QTest::addColumn<AimMethod>("method");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("reach");
    QTest::addColumn<std::optional<AimFailure>>("failure");
    QTest::addColumn<QString>("status");

    const AimMethod slope = AimMethod::StandardSlope;
    const AimMethod reach = AimMethod::RequiredReach;
    const std::optional<AimFailure> notANumber = AimFailure::NotANumber;
    const std::optional<AimFailure> byZero = AimFailure::DivisionByZero;
    const std::optional<AimFailure> beyond = AimFailure::BeyondDoubleRange;
    // Wordings of the status line. A reach that is not a number and an empty one get different
    // words, since the second asks for input; a blank counts as typed text and gets the first.
    const QString badHeight = QStringLiteral("离地高度无效"),
                  badDistance = QStringLiteral("离墙距离无效"),
                  badReach = QStringLiteral("照射距离无效"),
                  zeroReach = QStringLiteral("照射距离为零"),
                  tooLarge = QStringLiteral("结果超出范围");
    // The rows also fix which failure wins when several apply: unreadable text first, then a zero
    // reach, then the range. With H and D both 1e200 the product is 1e400 and overflows, yet a
    // zero reach is reported as division by zero and a reach of "x" as no number. With a reach of
    // 1e300 the true quotient would fit, but the overflow of the product is still reported.
    const struct {
        const char *name;
        AimMethod method;
        const char *height, *distance, *reach;
        std::optional<AimFailure> failure;
        QString status;
    } rows[] = {
        {"slope height not a number", slope, "x", "1520", "", notANumber, badHeight},
        {"slope distance not a number", slope, "80", "x", "", notANumber, badDistance},
        {"slope height blanks", slope, " ", "1520", "", notANumber, badHeight},
        {"slope height and distance not numbers", slope, "80cm", "1,520", "", notANumber,
         badHeight},
        {"slope reach not read", slope, "80", "0x10", "x", notANumber, badDistance},
        {"reach height not a number", reach, "80厘米", "1000", "5000", notANumber, badHeight},
        {"reach distance not a number", reach, "70", "1520cm", "5000", notANumber, badDistance},
        {"reach empty", reach, "70", "1000", "", notANumber, QStringLiteral("请输入照射距离")},
        {"reach blanks", reach, "70", "1000", " ", notANumber, badReach},
        {"reach not a number", reach, "70", "1000", "abc", notANumber, badReach},
        {"reach zero", reach, "70", "1000", "0", byZero, zeroReach},
        {"reach negative zero", reach, "70", "1000", "-0", byZero, zeroReach},
        {"reach zero, distance zero: 0/0", reach, "70", "0", "0", byZero, zeroReach},
        {"reach zero, height zero: 0/0", reach, "0", "1000", "0", byZero, zeroReach},
        // The product D x H rounds to infinity before the division.
        {"reach product beyond double", reach, "1e200", "1e200", "1e300", beyond, tooLarge},
        {"reach product beyond double, reach zero", reach, "1e200", "1e200", "0", byZero,
         zeroReach},
        {"reach product beyond double, reach no number", reach, "1e200", "1e200", "x", notANumber,
         badReach},
        // A finite product divided by a tiny reach leaves the double range.
        {"reach quotient beyond double", reach, "1e300", "1", "1e-300", beyond, tooLarge},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.method << QString::fromUtf8(row.height)
                                << QString::fromUtf8(row.distance) << QString::fromUtf8(row.reach)
                                << row.failure << row.status;
}

void TestCalc::reportsFormulaFailures()
{
    QFETCH(AimMethod, method);
    QFETCH(QString, height);
    QFETCH(QString, distance);
    QFETCH(QString, reach);
    QFETCH(std::optional<AimFailure>, failure);
    QFETCH(QString, status);
    // Positional initialisation: distance comes first, then height, reach and method. The fields
    // are kept in a variable because failureStatus needs them again to find out which text was at
    // fault.
    const AimFields fields{distance, height, reach, method};
    const AimOutcome outcome = calculateAim(fields);
    QCOMPARE(shown(lowBeamHeight(method, height, distance, reach).failure), shown(failure));
    // The command fails for the same reason, which the status line words.
    QCOMPARE(shown(outcome.failure), shown(failure));
    // For a failed calculation the outcome itself carries no words. They are made from the failure
    // and the fields by failureStatus, so code that shows the status must ask both.
    QCOMPARE(outcome.status, QString());
    QCOMPARE(failureStatus(outcome, fields), status);
    // Each wording must also appear in the list of possible status texts, so a changed or added
    // message has to be entered there too.
    QVERIFY(statusTexts().contains(status));
}

void TestCalc::calculatesOutcome_data()
{
    QTest::addColumn<AimMethod>("method");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("reach");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("highBeam");
    QTest::addColumn<QString>("lowBeamHeight");
    QTest::addColumn<QString>("lowBeamReach");
    QTest::addColumn<std::optional<AimFailure>>("failure");

    const AimMethod slope = AimMethod::StandardSlope;
    const AimMethod reach = AimMethod::RequiredReach;
    const QString missing = QStringLiteral("请输入数据");
    const std::optional<AimFailure> none;
    const std::optional<AimFailure> notANumber = AimFailure::NotANumber;

    // With distance or height empty nothing is computed and no failure is set; the outcome carries
    // the prompt itself and leaves the three result texts absent. This differs from the failures
    // below, where the status stays empty and the failure is set.
    QTest::newRow("both empty") << slope << ""
                                << ""
                                << "" << missing << absent << absent << absent << none;
    QTest::newRow("height empty") << slope << "1520"
                                  << ""
                                  << "" << missing << absent << absent << absent << none;
    QTest::newRow("distance empty") << reach << ""
                                    << "80"
                                    << "5000" << missing << absent << absent << absent << none;
    // The high beam repeats the height exactly as typed, leading zero included, while the computed
    // texts are formatted anew: 80 - 10 = 70 and 80 x 152 = 12160.
    QTest::newRow("slope, height as typed") << slope << "1520"
                                            << "080"
                                            << ""
                                            << ""
                                            << "080"
                                            << "70"
                                            << "12160" << none;
    QTest::newRow("slope, decimal result") << slope << "1000"
                                           << "70"
                                           << ""
                                           << ""
                                           << "70"
                                           << "63.4211"
                                           << "10640" << none;
    QTest::newRow("slope, negative result") << slope << "15200"
                                            << "70"
                                            << ""
                                            << ""
                                            << "70"
                                            << "-30"
                                            << "10640" << none;
    QTest::newRow("slope, height zero") << slope << "1520"
                                        << "0"
                                        << ""
                                        << ""
                                        << "0"
                                        << "-10"
                                        << "0" << none;
    QTest::newRow("slope, reach text never read") << slope << "1520"
                                                  << "80"
                                                  << "abc"
                                                  << ""
                                                  << "80"
                                                  << "70"
                                                  << "12160" << none;
    // With a required reach, the reach shown is the user's own text, "05000", not a number
    // formatted from it.
    QTest::newRow("reach, reach as typed") << reach << "1000"
                                           << "70"
                                           << "05000"
                                           << ""
                                           << "70"
                                           << "56"
                                           << "05000" << none;
    // An empty reach is no missing input in the sense of the first rows: the calculation starts,
    // so the high beam is shown, and then fails because the reach is not a number.
    QTest::newRow("reach, reach empty") << reach << "1000"
                                        << "70"
                                        << ""
                                        << ""
                                        << "70" << absent << absent << notANumber;
    QTest::newRow("reach, reach zero")
        << reach << "1000"
        << "70"
        << "0"
        << ""
        << "70" << absent << absent << std::optional(AimFailure::DivisionByZero);
    // The test for missing input looks for an empty text. A blank passes it and fails later in the
    // conversion, so the outcome is a failure and not the prompt for data.
    QTest::newRow("blanks are not empty") << slope << " "
                                          << "80"
                                          << ""
                                          << ""
                                          << "80" << absent << absent << notANumber;
    QTest::newRow("distance not a number") << slope << "abc"
                                           << "80"
                                           << ""
                                           << ""
                                           << "80" << absent << absent << notANumber;
    QTest::newRow("slope, zero-width space in the distance") << slope << "15\u200B20"
                                                             << "80"
                                                             << ""
                                                             << ""
                                                             << "80"
                                                             << "70"
                                                             << "12160" << none;
    // The high beam shows the height as typed, invisible character and all.
    QTest::newRow("slope, soft hyphen in the height") << slope << "1520"
                                                      << "8\u00AD0"
                                                      << ""
                                                      << ""
                                                      << "8\u00AD0"
                                                      << "70"
                                                      << "12160" << none;
    // Under the override, the stored "08" shows on screen as 80. The conversion refuses it, but
    // the high beam still repeats the text, because that display does not depend on reading the
    // number.
    QTest::newRow("slope, height under a right-to-left override")
        << slope << "1520"
        << "\u202E08"
        << ""
        << ""
        << "\u202E08" << absent << absent << notANumber;
    // The reach of a huge height leaves the double range: neither low-beam
    // text is shown, though the height on the wall alone could be.
    QTest::newRow("slope, reach beyond double")
        << slope << "1520"
        << "1e308"
        << ""
        << ""
        << "1e308" << absent << absent << std::optional(AimFailure::BeyondDoubleRange);
}

void TestCalc::calculatesOutcome()
{
    QFETCH(AimMethod, method);
    QFETCH(QString, distance);
    QFETCH(QString, height);
    QFETCH(QString, reach);
    const AimOutcome outcome = calculateAim({distance, height, reach, method});
    QTEST(outcome.status, "status");
    QTEST(shown(outcome.highBeamText), "highBeam");
    QTEST(shown(outcome.lowBeamHeightText), "lowBeamHeight");
    QTEST(shown(outcome.lowBeamReachText), "lowBeamReach");
    QFETCH(std::optional<AimFailure>, failure);
    QCOMPARE(shown(outcome.failure), shown(failure));
    // Missing input does not count as failed: those rows expect no failure, and failed() has to
    // agree with that.
    QCOMPARE(outcome.failed(), failure.has_value());
    // A computed text comes with its number; a reach shown as typed without one.
    QCOMPARE(shown(outcome.lowBeamHeight.transform([](double v) { return toText(v); })),
             shown(outcome.lowBeamHeightText));
    // Under standard slope the reach is a result and must come with its number. Under required
    // reach the text is there but is the typed one, so no number may accompany it; without the
    // test of the method those rows would expect one.
    const bool reachComputed = outcome.lowBeamReachText && method == AimMethod::StandardSlope;
    QCOMPARE(outcome.lowBeamReach.has_value(), reachComputed);
    if (reachComputed)
        QCOMPARE(toText(*outcome.lowBeamReach), *outcome.lowBeamReachText);
}

void TestCalc::calculatesInLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("lowBeamHeight");
    QTest::addColumn<QString>("lowBeamReach");

    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QTest::newRow("de_DE decimal comma") << german << "65,5"
                                         << "58,9211"
                                         << "9956";
    QTest::newRow("de_DE point refused") << german << "65.5" << absent << absent;
    QTest::newRow("zh_CN decimal point") << chinese << "65.5"
                                         << "58.9211"
                                         << "9956";
    QTest::newRow("zh_CN comma refused") << chinese << "65,5" << absent << absent;
    QTest::newRow("C decimal point") << QLocale::c() << "65.5"
                                     << "58.9211"
                                     << "9956";
    // Six digits before the point still fit the six significant ones, so 6555 x 152 prints in full
    // as 996360 and not in exponent form. The height loses its last decimals instead: 6548.42.
    QTest::newRow("C large reach, no grouping") << QLocale::c() << "6555"
                                                << "6548.42"
                                                << "996360";
}

// The user's locale decides the decimal separator on the way in and out.
void TestCalc::calculatesInLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, height);
    LocaleScope scope(locale);
    const AimOutcome outcome = calculateAim({"1000", height, "", AimMethod::StandardSlope});
    // Holds for the refused rows as well: the text is shown as typed even when the locale cannot
    // read it as a number.
    QCOMPARE(shown(outcome.highBeamText), height);
    QTEST(shown(outcome.lowBeamHeightText), "lowBeamHeight");
    QTEST(shown(outcome.lowBeamReachText), "lowBeamReach");
}

namespace
{

using oracle::magnitude;
using oracle::Quad;

// Doubles from every corner: zeros, small lengths, denormals, the extremes of
// the exponent range, both signs.
double randomLength(std::mt19937_64 &random)
{
    // Flips the sign of one value in four. It also turns 0.0 into -0.0, which the formulas can
    // carry into the sign of a zero result.
    const auto negativeIf = [&](double x) { return random() % 4 == 0 ? -x : x; };
    switch (random() % 8) {
    case 0:
        return negativeIf(0.0);
    case 1:
        return negativeIf(double(random() % 20000));
    case 2:
        // Lengths with two decimals, from 0 to 19999.99, as a user might type them; most of these
        // have no exact binary form, so the roundings of the steps come into play.
        return negativeIf(double(random() % 2000000) / 100);
    case 3: // denormal
        // The remainder is taken before 1 is added, so the bits run from 1, the smallest denormal,
        // to 2 to the power 52, which is already the smallest normal double. Zero is left out
        // because it has its own case.
        return negativeIf(std::bit_cast<double>(random() % (1ULL << 52) + 1));
    case 4: // near the top of the range
        // The factor is at most 1.999 and the exponent at most 1023, so the result stays below 2
        // to the power 1024 and is finite, while products with it easily leave the double range.
        return negativeIf(std::ldexp(1.0 + double(random() % 1000) / 1000, 1000 + random() % 24));
    default: { // any finite double
        double x = 0;
        // Bit patterns whose exponent bits are all ones are infinities or NaN and are drawn again.
        // The sign bit is random already, so this case does without negativeIf.
        do {
            x = std::bit_cast<double>(random());
        } while (!std::isfinite(x));
        return x;
    }
    }
}

} // namespace

// For each random triple the code under test gets texts, and the oracle gets doubles. Two
// comparisons follow: against the accurate value within a tolerance, which shows that the formula
// is right, and against the same steps taken by the oracle, which must match bit for bit and so
// catches a changed order or rounding.
void TestCalc::agreesWithQuadPrecisionOracle()
{
    LocaleScope scope(QLocale::c()); // 17 digits in C round-trip exactly
    constexpr int cases = 100000;
    // The fixed seed repeats the same sequence in each run of a build, so a reported case can be
    // reproduced.
    std::mt19937_64 random(20261218);
    int values = 0;
    int failures = 0;
    for (int i = 0; i < cases; ++i) {
        // The three draws are separate statements, which fixes their order in the sequence. Their
        // spread makes many combinations fail or overflow, so the failures are compared as often
        // as the values.
        const double h = randomLength(random);
        const double d = randomLength(random);
        const double r = randomLength(random);
        const QString hText = exact(h), dText = exact(d), rText = exact(r);
        // The numbers as the texts read back: the same, but that a negative
        // zero prints as "0", which the stepped formulas tell apart.
        const double hRead = *toNumber(hText), dRead = *toNumber(dText), rRead = *toNumber(rText);

        for (const AimMethod method : {AimMethod::StandardSlope, AimMethod::RequiredReach}) {
            const AimValue got = lowBeamHeight(method, hText, dText, rText);
            const AimValue want = oracle::height(method, h, d, r);
            const AimValue stepped = oracle::steppedHeight(method, hRead, dRead, rRead);
            const QString where = QStringLiteral("method %1, H %2, D %3, R %4")
                                      .arg(int(method))
                                      .arg(hText, dText, rText);
            QVERIFY2(shown(got.failure) == shown(want.failure),
                     qPrintable(where + ": " + shown(got.failure) + " vs " + shown(want.failure)));
            // The stepped calculation must fail for the same reason too. That also makes the bit
            // comparison below meaningful, since both sides then hold a value.
            QVERIFY2(shown(stepped.failure) == shown(want.failure),
                     qPrintable(where + ": stepped " + shown(stepped.failure)));
            // A failure has no value to compare, so the case ends here once the three reasons
            // agree.
            if (want.failure) {
                ++failures;
                continue;
            }
            ++values;
            // Subtracts in quadruple precision, so that the distance being measured is not itself
            // rounded to a double or overflowed when the two values are huge.
            const Quad off = magnitude(Quad(got.value) - Quad(want.value));
            QVERIFY2(off <= oracle::tolerance(method, h, d, r, want.value),
                     qPrintable(where + ": " + exact(got.value) + " vs " + exact(want.value)));
            // The steps in their order, each rounded as the code's: the same double.
            QVERIFY2(std::bit_cast<quint64>(got.value) == std::bit_cast<quint64>(stepped.value),
                     qPrintable(where + ": " + exact(got.value) + " vs stepped " +
                                exact(stepped.value)));
        }

        // The reach on the ground depends on the height alone, so it is checked once per triple,
        // outside the loop over the methods, with the same pair of comparisons.
        const AimValue gotReach = lowBeamReach(hText);
        const AimValue wantReach = oracle::reach(h);
        const AimValue steppedReach = oracle::steppedReach(hRead);
        QVERIFY2(shown(gotReach.failure) == shown(wantReach.failure), qPrintable(hText));
        QVERIFY2(shown(steppedReach.failure) == shown(wantReach.failure), qPrintable(hText));
        if (!wantReach.failure) {
            QVERIFY2(magnitude(Quad(gotReach.value) - Quad(wantReach.value)) <=
                         oracle::reachTolerance(h, wantReach.value),
                     qPrintable(hText + ": " + exact(gotReach.value)));
            QVERIFY2(std::bit_cast<quint64>(gotReach.value) ==
                         std::bit_cast<quint64>(steppedReach.value),
                     qPrintable(hText + ": " + exact(gotReach.value) + " vs stepped " +
                                exact(steppedReach.value)));
        }
    }
    // The counts cover the height formulas only, two for each case; reaches are checked but not
    // counted. They let a reader of the log see that both values and failures really occurred.
    qInfo("%d random cases: %d heights compared, %d failures matched", cases, values, failures);
}

// Builds the same long texts for five locales, each in that locale's digits and symbols, beside a
// plain C spelling for the expected number. An empty number marks a text that must be refused.
void TestCalc::convertsLongTexts_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number"); // the same number in C, for strtod; empty for none

    const auto repeated = [](const char *piece, int times) {
        return QString::fromLatin1(piece).repeated(times);
    };
    for (const QLocale &locale :
         {QLocale::c(), QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::German),
          QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::French)}) {
        // ASCII digits in the locale's own digits.
        const auto digits = [&](const QString &ascii) {
            // Translates one digit at a time, so that leading zeros survive and no group
            // separators appear, which formatting the whole number would not ensure. The input may
            // hold only ASCII digits: digitValue returns -1 for other characters, which is why
            // point, sign and exponent are joined on outside this helper.
            QString text;
            for (const QChar c : ascii)
                text += locale.toString(c.digitValue());
            return text;
        };
        const QString point = locale.decimalPoint();
        const QByteArray name = locale.name().toLatin1();
        // Puts the locale name in front of the description, so that the rows of the five locales
        // get distinct names and a failure tells which one it belongs to.
        const auto row = [&](const char *what, const QString &text, const QString &number) {
            QTest::addRow("%s, %s", name.constData(), what) << locale << text << number;
        };
        row("2000 leading zeros", digits(repeated("0", 2000) + "1520"), "1520");
        row("2000 zeros after the point", digits("1520") + point + digits(repeated("0", 2000)),
            "1520");
        row("1500 decimals", digits("1") + point + digits(repeated("3", 1500)),
            "1." + repeated("3", 1500));
        // A 1 and 300 zeros is 1e300, inside the double range. The next row has a 2 and 308 zeros,
        // 2e308, which is above the limit of about 1.797e308 and must be refused, although 309
        // digits can also be in range, as 1e308 is.
        row("301 digits", digits("1" + repeated("0", 300)), "1e300");
        row("309 digits, beyond the double range", digits("2" + repeated("0", 308)), "");
        row("the locale's minus and 1000 zeros",
            locale.negativeSign() + digits(repeated("0", 1000) + "65") + point + digits("5"),
            "-65.5");
        // The exponent reads as 2 despite its 1001 digits, so the number is 700.
        row("an exponent with 1000 leading zeros",
            digits("7") + locale.exponential() + digits(repeated("0", 1000) + "2"), "7e2");
        row("1500 blanks on either side", repeated(" ", 1500) + digits("80") + repeated(" ", 1500),
            "80");
        // The letter comes after a long valid beginning. The conversion has to refuse the whole
        // text, not return the zero it would have read up to there.
        row("a letter after 1000 zeros", digits(repeated("0", 1000)) + "x" + digits("1520"), "");
    }
}

// A long text converts as the number it reads as, however long, in the
// locale's own digits, signs and exponent symbol; the number is the C
// library's reading of the same number written plainly.
void TestCalc::convertsLongTexts()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QString, number);
    const LocaleScope scope(locale);
    const std::optional<double> converted = toNumber(text);
    if (number.isEmpty()) {
        QVERIFY2(!converted, qPrintable(exact(converted.value_or(0))));
        return;
    }
    QVERIFY(converted);
    // The plain spelling goes through the C library instead of QLocale, so an error shared by both
    // Qt conversions would not cancel out in the comparison.
    const double expected = std::strtod(number.toLatin1().constData(), nullptr);
    QCOMPARE(exact(*converted), exact(expected));
}

// Defines main, which creates the application object and runs the slots of the class. The class
// with Q_OBJECT is defined in this source file and not in a header, so the generated meta-object
// code has to be included after it.
QTEST_MAIN(TestCalc)
#include "tst_calc.moc"
