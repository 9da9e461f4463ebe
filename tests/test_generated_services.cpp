// The services' files, generated with known values in each form they take:
// JPL Horizons' observer tables in CSV or in aligned columns (calendar
// dates, Julian days or both, times in a zone, right ascension in hours or
// degrees, the presence flags of the Sun and the Moon, columns of "n.a.",
// any line end), its vectors in CSV, with named values over several lines
// or without names, in au and days or km and seconds, and Miriade's CSV in
// rectangular or equatorial coordinates (sexagesimal or decimal angles).
// Every value the document carries must be the one written by the
// generator, and the day counts the exact differences of its dates.

#include "model/fast_paths.h"
#include "reading_support.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <random>

using namespace eph;
using eph::test::Document;
using eph::test::Number;

namespace {

// One generated file with the answers expected from it. The generators fill the text and the
// answers side by side, row by row, so a change to what is written must be matched by a change to
// what is pushed into values.
struct Generated {
    QString text, description;
    // The channels the document must carry, each with its values as the
    // generator wrote or computed them.
    QStringList sent;
    // Keyed by channel name, with one value pushed per row. The test walks this map, so a channel
    // listed in sent but missing here would have its presence checked but not its values.
    std::map<QString, std::vector<double>> values;
    QString commentPart;  // a text the comment must hold
};

// Indexed by month - 1. A fixed table keeps the month names in English whatever the locale of the
// machine.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// seconds: 0 none, 1 whole seconds, 2 with milliseconds
QString HorizonsDate(const QDateTime& when, int seconds)
{
    // The day is padded to two digits, as in "2024-Dec-05 07:03". The time is cut, not rounded, to
    // the chosen form, so the caller must not pass seconds or milliseconds that the form leaves
    // out: the text would then disagree with the expected t.
    return QStringLiteral("%1-%2-%3 %4")
        .arg(when.date().year())
        .arg(QString::fromLatin1(kMonths[when.date().month() - 1]))
        .arg(when.date().day(), 2, 10, QChar(u'0'))
        .arg(when.time().toString(seconds == 2   ? QStringLiteral("HH:mm:ss.zzz")
                                  : seconds == 1 ? QStringLiteral("HH:mm:ss")
                                                 : QStringLiteral("HH:mm")));
}

// A Julian day of 9 decimals, as a count of 1e-9 days, and its text.
QString JulianDayText(long long units)
{
    // Whole and fractional parts are split as integers, so all nine decimals are exact:
    // 2458119500000000 gives "2458119.500000000". The padding keeps the leading zeros of the
    // fraction, without which 5 units would read as half a day. The count must not be negative.
    return QStringLiteral("%1.%2").arg(units / 1000000000LL).arg(units % 1000000000LL, 9, 10, QChar(u'0'));
}

// A sexagesimal text: "08 00 12.35", "-00 31 55.2".
QString Sexagesimal(double value, int decimals, bool sign)
{
    // The value is rounded once, to a whole count of the last decimal of a second, and then cut up
    // with integers. A carry thus reaches the minutes and hours by itself: 1.9999999 with 2
    // decimals makes 720000 hundredths, hence "02 00 00.00" and not "01 59 60.00".
    const double scale = std::pow(10.0, decimals);
    const long long units = std::llround(std::fabs(value) * 3600.0 * scale);
    const long long whole = units / (3600LL * static_cast<long long>(scale));
    const long long minutes = units / (60LL * static_cast<long long>(scale)) % 60;
    const double seconds = static_cast<double>(units % (60LL * static_cast<long long>(scale))) / scale;
    QString s = QString::number(seconds, 'f', decimals);
    // QString::number gives "5.20" for five seconds; the zero makes it "05.20". The seconds are
    // already a whole number of last decimals, so a value below 10 cannot be printed as 10.
    if (seconds < 10) s.prepend(u'0');
    return QStringLiteral("%1%2 %3 %4")
        .arg(sign ? (value < 0 ? QStringLiteral("-") : QStringLiteral("+")) : QString())
        .arg(whole, 2, 10, QChar(u'0'))
        .arg(minutes, 2, 10, QChar(u'0'))
        .arg(s);
}
// Gives the value that the rounded text states, which is what a reader of the file can recover,
// rather than the random number behind it. It expects three parts separated by single blanks, as
// Sexagesimal writes them.
double FromSexagesimal(const QString& text)
{
    const QStringList p = text.split(u' ');
    // The parts are added as magnitudes and the sign is taken from the text, because "-00" as a
    // number does not make the sum negative. "-00 31 55.2" gives 0 + 31/60 + 55.2/3600 = 0.532,
    // then -0.532.
    const double v = std::fabs(p[0].toDouble()) + p[1].toDouble() / 60.0 + p[2].toDouble() / 3600.0;
    return text.startsWith(u'-') ? -v : v;
}

const QString kRuler = QString(80, u'*');

// A right ascension and a declination at random, as texts in degrees
// (`degreeDecimals`) or in h m s / d m s (`raDecimals`, `decDecimals` of
// seconds); their values go to the generated file's α and δ.
std::pair<QString, QString> RandomPosition(std::mt19937& rng, bool degrees, int degreeDecimals, int raDecimals,
                                           int decDecimals, Generated& g)
{
    // The bounds stay clear of 24 h and 90°, so rounding to the last decimal cannot carry a
    // position to 24 00 00 or to the pole.
    const double hours = std::uniform_real_distribution<double>(0, 23.99)(rng);
    const double dec = std::uniform_real_distribution<double>(-89, 89)(rng);
    QString ra, de;
    if (degrees) {
        ra = QString::number(hours * 15.0, 'f', degreeDecimals);
        de = QString::number(dec, 'f', degreeDecimals);
        // The expected value is parsed back from the rounded text, so the digits lost in writing
        // do not count as a reading error.
        g.values[QStringLiteral("α")].push_back(ra.toDouble());
        g.values[QStringLiteral("δ")].push_back(de.toDouble());
    } else {
        ra = Sexagesimal(hours, raDecimals, false);
        de = Sexagesimal(dec, decDecimals, true);
        // The text is in hours but α is expected in degrees: "08 00 12.00" is 8.00333 h, times 15
        // gives 120.05.
        g.values[QStringLiteral("α")].push_back(FromSexagesimal(ra) * 15.0);
        g.values[QStringLiteral("δ")].push_back(FromSexagesimal(de));
    }
    return {ra, de};
}

// A table's rows as Horizons writes them, in CSV or aligned under their
// headings (a value ends where its heading ends), with the two presence
// flags after the time columns.
QString Table(const QStringList& timeHeadings, const QStringList& headings, const std::vector<QStringList>& timeCells,
              const std::vector<QStringList>& cells, const QStringList& flags, bool csv)
{
    // timeCells, cells and flags must have one entry per row, each row as many cells as there are
    // headings, and each flag text at least two characters, since both are indexed without a
    // check.
    QString head, rows;
    if (csv) {
        // The flags have no heading of their own, only two blank fields between the time headings
        // and the others. Headings and rows both end with a comma, which keeps their field counts
        // equal.
        head = u' ' + timeHeadings.join(QStringLiteral(", ")) + QStringLiteral(", , , ") +
               headings.join(QStringLiteral(", ")) + u',';
        // the flags in two columns of their own
        for (size_t r = 0; r < cells.size(); ++r)
            rows += u' ' + timeCells[r].join(QStringLiteral(", ")) + QStringLiteral(", ") + flags[r].at(0) +
                    QStringLiteral(", ") + flags[r].at(1) + QStringLiteral(", ") + cells[r].join(QStringLiteral(", ")) +
                    QStringLiteral(",\n");
        return head + u'\n' + kRuler + QStringLiteral("\n$$SOE\n") + rows + QStringLiteral("$$EOE\n");
    }
    // Each column is as wide as its longest text, heading or cell. Texts of unequal length then
    // still end in the same place, which is what ties a value to its heading.
    std::vector<qsizetype> width;
    for (qsizetype c = 0; c < headings.size(); ++c) {
        qsizetype w = headings[c].size();
        for (const QStringList& row : cells)
            w = std::max(w, row[c].size());
        width.push_back(w);
    }
    // The three blanks stand over the blank and the two flag characters of each row. The time
    // columns need no padding, because their headings are exactly as long as their values: 17
    // characters for a date to the minute and for a Julian day.
    head = u' ' + timeHeadings.join(u' ') + QStringLiteral("   ");
    for (qsizetype c = 0; c < headings.size(); ++c)
        head += u' ' + headings[c].rightJustified(width[static_cast<size_t>(c)]);
    for (size_t r = 0; r < cells.size(); ++r) {
        rows += u' ' + timeCells[r].join(u' ') + u' ' + flags[r];
        for (qsizetype c = 0; c < headings.size(); ++c)
            rows += u' ' + cells[r][c].rightJustified(width[static_cast<size_t>(c)]);
        rows += u'\n';
    }
    return head + u'\n' + kRuler + QStringLiteral("\n$$SOE\n") + rows + QStringLiteral("$$EOE\n");
}

Generated Observer(std::mt19937& rng)
{
    // Draws from 0 to n - 1. All choices come from the one generator, so adding, removing or
    // moving a draw changes every file generated after it.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    Generated g;
    const bool csv = pick(2);
    const int timeForm = pick(4);  // calendar, Julian day, both, calendar in a zone
    const bool degrees = pick(2);
    const int seconds = pick(3);
    const bool localCoordinates = pick(2);  // Azi/Elev, all "n.a." from the Earth's centre
    const int rows = 2 + pick(30);
    const int stepMinutes = 1 + pick(900);
    g.description = QStringLiteral("observer, CSV %1, time %2, degrees %3, seconds %4, %5 rows every %6 min")
                        .arg(csv)
                        .arg(timeForm)
                        .arg(degrees)
                        .arg(seconds)
                        .arg(rows)
                        .arg(stepMinutes);
    // The "RA format" line matters most in CSV, where the column headings are the same for degrees
    // and for h m s.
    g.text = QStringLiteral("API VERSION: 1.1\nAPI SOURCE: NASA/JPL Horizons API\n\n") + kRuler +
             QStringLiteral(
                 "\nTarget body name: Mars (499)                      {source: mar097}\n"
                 "Center body name: Earth (399)                     {source: DE441}\n"
                 "RA format       : %1\n")
                 .arg(degrees ? QStringLiteral("DEG") : QStringLiteral("HMS"));
    // The zone shifts every date alike, so the expected day counts stay as they are; only the
    // comment must mention it.
    if (timeForm == 3) g.text += QStringLiteral("Time zone       : UT+03:00\n");
    g.text += kRuler + u'\n';
    QStringList timeHeadings;
    if (timeForm != 1)
        timeHeadings << (timeForm == 3 ? QStringLiteral("Date_(ZONE)_HR:MN") : QStringLiteral("Date__(UT)__HR:MN")) +
                            (seconds == 2 ? QStringLiteral(":SC.fff")
                             : seconds    ? QStringLiteral(":SS")
                                          : QString());
    if (timeForm == 1 || timeForm == 2) timeHeadings << QStringLiteral("Date_________JDUT");
    QStringList headings;
    if (csv)
        headings << QStringLiteral("R.A._(ICRF)") << QStringLiteral("DEC_(ICRF)");
    else
        headings << (degrees ? QStringLiteral("R.A._(ICRF)_DEC") : QStringLiteral("R.A._____(ICRF)_____DEC"));
    if (localCoordinates) {
        if (csv)
            headings << QStringLiteral("Azi_(a-app)") << QStringLiteral("Elev_(a-app)");
        else
            headings << QStringLiteral("Azi_(a-app)_Elev");
    }
    headings << QStringLiteral("delta") << QStringLiteral("deldot");
    // Azi and Elev are left out on purpose: a column that holds nothing but "n.a." must not become
    // a channel. The distance delta is expected as d and its rate deldot as vr.
    g.sent = {QStringLiteral("t"), QStringLiteral("α"), QStringLiteral("δ"), QStringLiteral("d"), QStringLiteral("vr")};
    if (timeForm == 3) g.commentPart = QStringLiteral("UT+03:00");

    // Days stop at 28 so that the date exists in every month. UTC has no clock changes, so adding
    // milliseconds moves the written time by the same amount.
    const QDateTime start(QDate(1990 + pick(50), 1 + pick(12), 1 + pick(28)), QTime(pick(24), pick(60)),
                          QTimeZone::utc());
    // A whole day plus a random fraction in steps of a millionth of a day. It is drawn apart from
    // the calendar start, so when both columns are written they do not state the same instant.
    const long long jd0 = 2447892LL * 1000000000LL + pick(1000000) * 1000LL;
    std::vector<QStringList> timeCells, cells;
    QStringList flags;
    const QStringList flagForms{QStringLiteral("  "), QStringLiteral("* "), QStringLiteral("*m"), QStringLiteral("C "),
                                QStringLiteral("Nm"), QStringLiteral("A "), QStringLiteral(" m")};
    QString firstJd;
    for (int r = 0; r < rows; ++r) {
        QStringList times;
        // The first row gets no random part, so t starts at 0. Later rows add at most 59.999 s,
        // less than the shortest step of one minute, so the times keep increasing. Row 2 at 90
        // minutes with 30 s more is 10830000 ms, or 0.125347 day.
        const qint64 msSinceStart = (qint64(r) * stepMinutes * 60 + (seconds && r > 0 ? pick(60) : 0)) * 1000 +
                                    (seconds == 2 && r > 0 ? pick(1000) : 0);
        const QDateTime when = start.addMSecs(msSinceStart);
        if (timeForm != 1) times << HorizonsDate(when, seconds);
        if (timeForm == 1 || timeForm == 2) {
            // Julian days are read in preference: t is their difference
            const long long units = jd0 + static_cast<long long>(r) * stepMinutes * 694444LL + (r > 0 ? pick(1000) : 0);
            times << JulianDayText(units);
            // The subtraction is done on integers, before the conversion to double, so the large
            // common part of the two Julian days costs no precision.
            g.values[QStringLiteral("t")].push_back(static_cast<double>(units - jd0) / 1e9);
        } else {
            g.values[QStringLiteral("t")].push_back(static_cast<double>(msSinceStart) / 86400000.0);
        }
        timeCells.push_back(times);
        flags << flagForms[pick(static_cast<int>(flagForms.size()))];

        QStringList row;
        // Drawn anew for each row, so the texts of one column differ in length and the aligned
        // form is tested with uneven cells. In degrees they are drawn but have no effect.
        const int raDecimals = 2 + pick(3);
        const int decDecimals = 1 + pick(3);
        const auto [raText, decText] = RandomPosition(rng, degrees, 5, raDecimals, decDecimals, g);
        if (csv)
            row << raText << decText;
        else
            row << raText + u' ' + decText;
        if (localCoordinates) {
            if (csv)
                row << QStringLiteral("n.a.") << QStringLiteral("n.a.");
            else
                row << QStringLiteral("n.a.     n.a.");
        }
        const QString delta = QString::number(std::uniform_real_distribution<double>(0.3, 3)(rng), 'f', 14);
        const QString deldot = QString::number(std::uniform_real_distribution<double>(-30, 30)(rng), 'f', 7);
        g.values[QStringLiteral("d")].push_back(delta.toDouble());
        g.values[QStringLiteral("vr")].push_back(deldot.toDouble());
        row << delta << deldot;
        cells.push_back(row);
    }
    g.text += Table(timeHeadings, headings, timeCells, cells, flags, csv) + kRuler + u'\n';
    return g;
}

Generated Vectors(std::mt19937& rng)
{
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    Generated g;
    const int form = pick(4);  // CSV, named values, values alone, Miriade's CSV
    // Miriade's form is written in au only and without the range columns; the short circuit also
    // skips the draw in that case.
    const bool km = form != 3 && pick(2);
    const bool range = form != 3 && pick(2);  // LT, RG, RR after the velocities
    const int rows = 1 + pick(30);
    g.description = QStringLiteral("vectors, form %1, km %2, range %3, %4 rows").arg(form).arg(km).arg(range).arg(rows);
    QStringList names{QStringLiteral("X"),  QStringLiteral("Y"),  QStringLiteral("Z"),
                      QStringLiteral("VX"), QStringLiteral("VY"), QStringLiteral("VZ")};
    if (range) names << QStringLiteral("LT") << QStringLiteral("RG") << QStringLiteral("RR");
    g.sent = {QStringLiteral("t"),  QStringLiteral("x"),  QStringLiteral("y"), QStringLiteral("z"),
              QStringLiteral("vx"), QStringLiteral("vy"), QStringLiteral("vz")};
    if (range) g.sent << QStringLiteral("TL") << QStringLiteral("r") << QStringLiteral("RR");
    // Without t, the channels stand in the same order as names, so one index serves both. A
    // quantity added to one list must be added at the same place in the other.
    const QStringList channels = g.sent.mid(1);

    // The sign, 16 digits and exponent take at most 22 characters at the scales used here, which
    // fits the widths of 22 and 23 given to the values below.
    auto scientific = [&](double scale) {
        const double v = std::uniform_real_distribution<double>(-1, 1)(rng) * scale;
        return QString::number(v, 'E', 15);
    };
    if (form == 3) {
        g.text = QStringLiteral(
            "# Miriade.ephemcc.results\n"
            "# Request: -name=p:Earth -ep=2018-01-01 -nbd=3 -step=1d -tcoor=2 -rplane=2 -mime=text/csv\n"
            "# Solar system object ephemeris by IMCCE, Coordinates: Ecliptic rectangular, frameCentre: "
            "Heliocenter\n"
            "Target, Date, X (au), Y (au), Z (au), VX (au/d), VY (au/d), VZ (au/d)\n");
    } else {
        g.text = QStringLiteral("API VERSION: 1.1\nAPI SOURCE: NASA/JPL Horizons API\n\n") + kRuler +
                 QStringLiteral(
                     "\nTarget body name: Pluto (999)                     {source: plu060_merged}\n"
                     "Center body name: Sun (10)                        {source: plu060_merged}\n"
                     "Output units    : %1\n")
                     .arg(km ? QStringLiteral("KM-S") : QStringLiteral("AU-D")) +
                 kRuler + u'\n';
        if (form == 0) {
            QStringList h{QStringLiteral("            JDTDB"), QStringLiteral("            Calendar Date (TDB)")};
            for (const QString& n : names)
                h << n.rightJustified(22);
            g.text += h.join(u',') + QStringLiteral(",\n");
        } else {
            // In form 2 the rows carry no names, so this legend is all that tells which value is
            // which.
            g.text += QStringLiteral("JDTDB\n   X     Y     Z\n   VX    VY    VZ\n");
            if (range) g.text += QStringLiteral("   LT    RG    RR\n");
        }
        g.text += kRuler + QStringLiteral("\n$$SOE\n");
    }
    // This is 2458119.5, the start of 2018-01-01, and must agree with day0: the rows write both
    // the Julian day and the date.
    const long long jd0 = 2458119LL * 1000000000LL + 500000000LL;
    const int stepDays = 1 + pick(40);
    const QDate day0(2018, 1, 1);
    for (int r = 0; r < rows; ++r) {
        const long long units = jd0 + static_cast<long long>(r) * stepDays * 1000000000LL;
        const QDate day = day0.addDays(static_cast<qint64>(r) * stepDays);
        g.values[QStringLiteral("t")].push_back(static_cast<double>(r) * stepDays);
        QStringList v;
        for (qsizetype n = 0; n < names.size(); ++n) {
            // Positions reach 1e9 km or 30 au, velocities 30 km/s or 0.02 au per day, the rest
            // 1e4. Each value is drawn by itself, so RG is not the length of X, Y, Z. Values in km
            // are expected unchanged, without conversion to au.
            v << scientific(n < 3 ? (km ? 1e9 : 30.0) : n < 6 ? (km ? 30.0 : 0.02) : 1e4);
            g.values[channels[n]].push_back(v.back().toDouble());
        }
        const QString calendar = QStringLiteral("A.D. %1-%2-%3 00:00:00.0000")
                                     .arg(day.year())
                                     .arg(QString::fromLatin1(kMonths[day.month() - 1]))
                                     .arg(day.day(), 2, 10, QChar(u'0'));
        switch (form) {
        case 0:
            g.text += JulianDayText(units) + QStringLiteral(", ") + calendar + u',';
            for (const QString& value : v)
                g.text += value.rightJustified(23) + u',';
            g.text += u'\n';
            break;
        case 1:
        case 2:
            g.text += JulianDayText(units) + QStringLiteral(" = ") + calendar + QStringLiteral(" TDB \n");
            for (qsizetype n = 0; n < names.size(); ++n) {
                if (form == 1)
                    g.text += u' ' + names[n].leftJustified(2) + u'=' + v[n].rightJustified(22);
                else
                    g.text += v[n].rightJustified(23);
                // Three values to a line. There are six or nine names, so the last value also
                // closes its line.
                if (n % 3 == 2) g.text += u'\n';
            }
            break;
        default:
            // Miriade's rows have no Julian day, so t can come only from the date.
            g.text += QStringLiteral("Earth,   %1T00:00:00.00").arg(day.toString(Qt::ISODate));
            for (const QString& value : v)
                g.text += QStringLiteral(",   ") + value;
            g.text += u'\n';
        }
    }
    if (form != 3) g.text += QStringLiteral("$$EOE\n") + kRuler + u'\n';
    return g;
}

// Miriade's CSV in equatorial coordinates: the body first, then the date,
// the right ascension and the declination in h m s / d m s or in degrees,
// the distance and the magnitude.
Generated MiriadeEquatorial(std::mt19937& rng)
{
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    Generated g;
    const bool degrees = pick(3) == 0;
    const int rows = 1 + pick(30);
    g.description = QStringLiteral("Miriade CSV, equatorial, degrees %1, %2 rows").arg(degrees).arg(rows);
    g.text = QStringLiteral(
        "# Miriade.ephemcc.results\n"
        "# Request: -name=p:Mars -ep=2024-12-25 -nbd=3 -step=1d -tcoor=1 -mime=text/csv\n"
        "# Solar system object ephemeris by IMCCE, Coordinates: Equatorial, frameCentre: Geocenter\n");
    // The rows start alike in both forms; "(deg)" in the headings is what announces decimal
    // degrees.
    g.text += degrees ? QStringLiteral("Target, Date, RA (deg), DEC (deg), Dobs (au), VMag\n")
                      : QStringLiteral("Target, Date, RA, DEC, Dobs (au), VMag\n");
    g.sent = {QStringLiteral("t"), QStringLiteral("α"), QStringLiteral("δ"), QStringLiteral("d"),
              QStringLiteral("Vmag")};
    const QDate day0(2024, 12, 25);
    for (int r = 0; r < rows; ++r) {
        g.values[QStringLiteral("t")].push_back(r);
        const auto [ra, de] = RandomPosition(rng, degrees, 6, 4, 3, g);
        const QString d = QString::number(std::uniform_real_distribution<double>(0.3, 3)(rng), 'f', 9);
        const QString m = QString::number(std::uniform_real_distribution<double>(-3, 9)(rng), 'f', 2);
        g.values[QStringLiteral("d")].push_back(d.toDouble());
        g.values[QStringLiteral("Vmag")].push_back(m.toDouble());
        g.text += QStringLiteral("Mars, %1T00:00:00.00, %2, %3, %4, %5\n")
                      .arg(day0.addDays(r).toString(Qt::ISODate), ra, de, d, m);
    }
    return g;
}

// Form 0 keeps "\n", 1 gives "\r\n" and 2 a lone "\r". The text must come in with "\n" alone, or
// form 1 would double the "\r".
QString WithLineEnds(const QString& text, int form)
{
    if (form == 0) return text;
    QString out = text;
    return out.replace(u'\n', form == 1 ? QStringLiteral("\r\n") : QStringLiteral("\r"));
}

TEST(GeneratedServicesTest, EveryValueReadsBackAsGenerated)
{
    // The fixed seed makes a given build produce the same files at each run, so a failure can be
    // repeated.
    std::mt19937 rng(20270102);
    for (int file = 0; file < 3000; ++file) {
        Generated g = file % 3 == 0 ? Observer(rng) : file % 3 == 1 ? Vectors(rng) : MiriadeEquatorial(rng);
        const int lineEnds = std::uniform_int_distribution<int>(0, 2)(rng);
        g.text = WithLineEnds(g.text, lineEnds);
        // The trace is built after the line ends are changed and holds the whole text, so a
        // failure shows the very file that was read.
        SCOPED_TRACE(g.description.toStdString() + ", line ends " + std::to_string(lineEnds) + "\n" +
                     g.text.toStdString());
        eph::test::Reading run;
        run.rs = eph::test::English();
        run.Text(g.text).Analyse();
        ASSERT_TRUE(run.acq.AcqFaite) << run.report.messages.value(0).Full().toStdString();
        ASSERT_EQ(run.Warnings(), QStringList());
        // Names and order must both match, so an extra channel, such as an empty Azi column, fails
        // here.
        ASSERT_EQ(run.Sent(), g.sent);
        if (!g.commentPart.isEmpty()) {
            EXPECT_TRUE(run.acq.Commentaire.contains(g.commentPart)) << run.acq.Commentaire.toStdString();
        }
        const QString document = BuildTransferDocument(run.acq, AngleUnit::Degrees, run.rs);
        {
            // the plain way, without the shortcuts, writes the same
            const ReferencePaths plain;
            // The whole documents are compared, so a difference outside the expected values is
            // caught as well. Both the reading and the building stay in this block, within the
            // lifetime of plain.
            eph::test::Reading reference;
            reference.rs = run.rs;
            reference.Text(g.text).Analyse();
            ASSERT_EQ(BuildTransferDocument(reference.acq, AngleUnit::Degrees, run.rs), document);
        }
        const Document doc(document);
        for (const auto& [channel, expected] : g.values) {
            const QStringList sent = doc.Column(channel);
            ASSERT_EQ(sent.size(), static_cast<qsizetype>(expected.size())) << channel.toStdString();
            // Angles may differ in the last bits, as sexagesimal parts are divided, added and
            // scaled. 1e-9 degree is still far below the finest step written, about 3e-7 degree,
            // so a wrong digit cannot pass. Zero asks for equality, except for t.
            const double tolerance = channel == u"α" || channel == u"δ" ? 1e-9 : 0;
            for (size_t r = 0; r < expected.size(); ++r) {
                const double got = Number(sent[static_cast<qsizetype>(r)]);
                // The expected t is itself a rounded quotient, hence the tiny margin. Distances,
                // velocities and magnitudes must come back as the very same double.
                if (tolerance == 0 && channel == u"t")
                    ASSERT_NEAR(got, expected[r], 1e-12) << channel.toStdString() << ", row " << r;
                else if (tolerance == 0)
                    ASSERT_EQ(got, expected[r]) << channel.toStdString() << ", row " << r;
                else
                    ASSERT_NEAR(got, expected[r], tolerance) << channel.toStdString() << ", row " << r;
            }
        }
    }
}

}  // namespace
