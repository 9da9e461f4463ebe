/*
 * Builds ephemeris texts in which a row depends on its number alone, with no clock or chance, so
 * the same arguments give the same text. MakeRow turns the number into formatted strings, Fields
 * sets them in the order of kNames and Join ends them as a line; layouts with columns of their own
 * take the strings straight from the Row. GenerateEphemeris adds the headings and closing lines of
 * the layout, while GenerateSpreadsheet rewrites the dates of the semicolon rows. Nothing but the
 * constant name and unit lists is shared between calls.
 */
#include "bench/generator.h"

#include <QDate>

#include <cmath>
#include <utility>

namespace eph::bench {

namespace {

// The values are kept as finished text, so layouts place them without rounding again. The
// declination is held twice, in sexagesimal and in decimal degrees.
struct Row {
    QString date, ra, dec, decDegrees, distance, dhelio, mag, phase, elong, lightTime, azimuth;
};

// Mars seen from the Earth, one row every ten minutes, with slowly moving
// values so that every field has its full width.
Row MakeRow(int r)
{
    Row row;
    // Row 145 is minute 1450, so day 1 and minute 10: 2024-01-02T00:10:00.000. addDays carries the
    // day over month ends and 29 February.
    const int minutes = r * 10;
    const int day = minutes / 1440;
    const int minuteOfDay = minutes % 1440;
    const QDate date = QDate(2024, 1, 1).addDays(day);
    row.date = QStringLiteral("%1-%2-%3T%4:%5:00.000")
                   .arg(date.year())
                   .arg(date.month(), 2, 10, QChar(u'0'))
                   .arg(date.day(), 2, 10, QChar(u'0'))
                   .arg(minuteOfDay / 60, 2, 10, QChar(u'0'))
                   .arg(minuteOfDay % 60, 2, 10, QChar(u'0'));
    // Right ascension is counted in seconds of time and wraps at 86400, so the hour stays below
    // 24. Row 0 gives 28812.3456 s, written 8:00:12.3456: the hour has no leading zero, but
    // minutes and seconds are padded.
    const double raSeconds = std::fmod(8 * 3600.0 + 12.3456 + r * 1.7371, 86400.0);
    row.ra = QStringLiteral("%1:%2:%3")
                 .arg(int(raSeconds / 3600))
                 .arg(int(std::fmod(raSeconds, 3600.0) / 60), 2, 10, QChar(u'0'))
                 .arg(std::fmod(raSeconds, 60.0), 7, 'f', 4, QChar(u'0'));
    // The declination falls from 24.52 and jumps back before passing -23.48, so both signs occur
    // in long tables.
    const double dec = 24.52 - std::fmod(r * 0.00137, 48.0);
    // The parts are cut from the absolute value and the sign is written apart, or it would be lost
    // between 0° and -1°. Row 0: 24.52 gives 24°, 0.52 * 60 = 31.2 gives 31', and the remaining
    // 0.2 * 60 gives 12.00".
    const double a = std::abs(dec);
    const int d = int(a), m = int((a - d) * 60);
    const double s = ((a - d) * 60 - m) * 60;
    row.dec = QStringLiteral("%1%2°%3'%4\"")
                  .arg(QChar(dec < 0 ? u'-' : u'+'))
                  .arg(d, 2, 10, QChar(u'0'))
                  .arg(m, 2, 10, QChar(u'0'))
                  .arg(s, 5, 'f', 2, QChar(u'0'));
    row.decDegrees = QString::number(dec, 'f', 6);
    // A fixed count of decimals keeps trailing zeros, so the width does not shrink on round
    // values.
    row.distance = QString::number(0.648912345 + r * 1.3e-5, 'f', 9);
    row.dhelio = QString::number(1.523456789 + r * 2.1e-7, 'f', 9);
    // The magnitude starts negative and climbs to just under 1.68 before it starts again, so its
    // sign changes along a long table.
    row.mag = QString::number(-0.82 + std::fmod(r * 0.0003, 2.5), 'f', 2);
    row.phase = QString::number(21.34 + std::fmod(r * 0.0011, 20.0), 'f', 2);
    row.elong = QString::number(147.25 - std::fmod(r * 0.0037, 100.0), 'f', 2);
    row.lightTime = QString::number(0.00374712 + r * 7.5e-8, 'f', 8);
    // The azimuth moves 2.5° a row and wraps at 360: row 94 has 358.456 and row 95 has 0.956.
    row.azimuth = QString::number(std::fmod(123.456 + r * 2.5, 360.0), 'f', 3);
    return row;
}

// Right ascension and declination with blanks between their parts, as
// the Miriade service writes them: "8 00 12.3456", "+24 31 12.00".
std::pair<QString, QString> SpacedAngles(const Row& row)
{
    QString ra = row.ra, dec = row.dec;
    ra.replace(u':', u' ');
    // The seconds mark is removed rather than turned into a blank, so no blank trails the value.
    dec.replace(u'°', u' ').replace(u'\'', u' ').remove(u'"');
    return {ra, dec};
}

// The separator stands between fields only; the line ends with LF right after the last one.
QString Join(const QStringList& fields, QStringView separator) { return fields.join(separator) + u'\n'; }

QStringList Fields(const Row& row, bool decimalComma, bool decimalDec)
{
    // This order must stay that of kNames, since headings and values are matched by position
    // alone.
    QStringList f{row.date,     row.ra,     decimalDec ? row.decDegrees : row.dec,
                  row.distance, row.dhelio, row.mag,
                  row.phase,    row.elong,  row.lightTime,
                  row.azimuth};
    // The loop starts at 2, so the date and the right ascension keep their points: 8:00:12.3456
    // stays, while 0.648912345 becomes 0,648912345.
    if (decimalComma)
        for (qsizetype i = 2; i < f.size(); ++i)
            f[i].replace(u'.', u',');
    return f;
}

const QStringList kNames{"Date", "RA", "DEC", "Distance", "Dhelio", "Mv", "Phase", "Elong.", "T-L", "Az"};
// One entry fewer than kNames, because the date has no unit: the unit of kNames[i] is kUnits[i -
// 1], and i must start at 1.
const QStringList kUnits{"h:m:s", "d:m:s", "au", "au", "mag", "deg", "deg", "s", "deg"};

}  // namespace

QString GenerateEphemeris(Layout layout, int rows)
{
    QString text;
    // An estimate that spares repeated growth; a longer text still fits. The cast comes before the
    // product, which would overflow an int above some 16.5 million rows.
    text.reserve(static_cast<qsizetype>(rows) * 130 + 4096);
    switch (layout) {
    case Layout::ImccePage:
        text += QStringLiteral(
            "Aller au contenu principal\nLogo IMCCE\nInstitut de mécanique céleste et de calcul des éphémérides\n"
            "Accueil\tServices\tÉphémérides\tContact\nFormulaire\tRésultats\tAide\n"
            "DOCUMENTATION\nEphémérides calculées par l'IMCCE\nCorps : Mars\n"
            "Coordonnées géocentriques équatoriales (repère ICRF)\n");
        text += Join(kNames, u"\t");
        // The leading tab leaves the date's cell empty, so that "h:m:s" falls under RA.
        text += u'\t' + Join(kUnits, u"\t");
        for (int r = 0; r < rows; ++r)
            text += Join(Fields(MakeRow(r), false, false), u"\t");
        // The blank line before the footer matters: the large paste benchmark finds the end of the
        // rows by the last double LF, and their start by the first "2024-", which the heading must
        // therefore not contain.
        text += QStringLiteral("\nRetour au formulaire\nMentions légales\n");
        break;
    case Layout::ImcceText:
        text += QStringLiteral(
            "IMCCE Institut de mécanique céleste\nCorps : Mars\n"
            "Type de coordonnées : géocentriques équatoriales\nColonnes :\n");
        // The columns are numbered from 1: "1: Date", then "2: RA (h:m:s)".
        for (int i = 0; i < kNames.size(); ++i)
            text += QStringLiteral("%1: %2%3\n")
                        .arg(i + 1)
                        .arg(kNames[i], i == 0 ? QString() : QStringLiteral(" (%1)").arg(kUnits[i - 1]));
        text += QStringLiteral("$$\n");
        // Two blanks part the fields, and no field holds a blank itself. The rows stand between
        // the two "$$" lines.
        for (int r = 0; r < rows; ++r)
            text += Join(Fields(MakeRow(r), false, false), u"  ");
        text += QStringLiteral("$$\n");
        break;
    case Layout::Tab:
        text += Join(kNames, u"\t");
        text += u'\t' + Join(kUnits, u"\t");
        for (int r = 0; r < rows; ++r)
            text += Join(Fields(MakeRow(r), false, false), u"\t");
        break;
    case Layout::MiriadeText:
        text += QStringLiteral(
            "# Flag: 1\n# Ticket: 1\n######\n# Solar system object ephemeris by IMCCE/OBSPM/CNRS\n"
            "# Planet : 4 Mars\n# Coordinates: equatorial\n# Frame center: geocenter\n######\n"
            "#   Date UTC   |   RA   |   DEC   |  Dobs  |  Dhelio  |  VMag  |  Phase  |  Elong.\n"
            "#    h  m  s   | h  m  s | o  '  \"  |   au   |   au    |  mag   |   deg   |   deg\n");
        for (int r = 0; r < rows; ++r) {
            const Row row = MakeRow(r);
            const auto [ra, dec] = SpacedAngles(row);
            // The plus before %2 is fixed, as right ascension is never negative; the declination
            // brings its own sign. Light time and azimuth are left out.
            text += QStringLiteral("  %1  +%2  %3  %4  %5  %6  %7  %8\n")
                        .arg(row.date, ra, dec, row.distance, row.dhelio, row.mag, row.phase, row.elong);
        }
        break;
    case Layout::Horizons:
        text += QStringLiteral(
            "*******************************************************************************\n"
            "Target body name: Mars (499)                      {source: mar097}\n"
            "Center body name: Earth (399)                     {source: DE441}\n"
            "*******************************************************************************\n"
            " Date__(UT)__HR:MN:SC.fff, Date_________JDUT, , , R.A._(ICRF), DEC_(ICRF), APmag, S-brt, delta, "
            "deldot, S-O-T,/r, S-T-O,\n"
            "*******************************************************************************\n$$SOE\n");
        for (int r = 0; r < rows; ++r) {
            const Row row = MakeRow(r);
            // Ten minutes are 1/144 of a day, so the Julian day keeps step with the written date:
            // row 144 gives 2460311.500000000, the start of 2024-01-02.
            const QString jd = QString::number(2460310.5 + r / 144.0, 'f', 9);
            // The azimuth string fills the right ascension column, as a decimal angle from 0 to
            // 360, so this column does not match the h:m:s values of other layouts. The fields
            // must follow the heading's commas, the two empty ones included.
            text += QStringLiteral(" %1, %2, , , %3, %4, %5, n.a., %6, 1.234, %7,/L, %8,\n")
                        .arg(row.date, jd, row.azimuth, row.decDegrees, row.mag, row.distance, row.elong, row.phase);
        }
        text += QStringLiteral("$$EOE\n");
        break;
    case Layout::MiriadeCsv:
        text += QStringLiteral(
                    "# Miriade.ephemcc.results\n# Request: -name=p:Mars -nbd=%1\n"
                    "# Solar system object ephemeris by IMCCE, Coordinates: Equatorial, frameCentre: Geocenter\n"
                    "Target, Date, RA (deg), DEC (deg), Dobs (au), VMag (mag), Phase (deg)\n")
                    .arg(rows);
        for (int r = 0; r < rows; ++r) {
            const Row row = MakeRow(r);
            // Here too the azimuth stands in for right ascension in degrees. Decimal points can
            // stay, as the comma is the separator.
            text += QStringLiteral("Mars,   %1,   %2,   %3,   %4,   %5,   %6\n")
                        .arg(row.date, row.azimuth, row.decDegrees, row.distance, row.mag, row.phase);
        }
        break;
    case Layout::MiriadeVoTable:
        text += QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VOTABLE version=\"1.4\">\n<RESOURCE>\n"
            "<TABLE>\n<PARAM name=\"Target name\" datatype=\"char\" value=\"Mars\"/>\n"
            "<FIELD name=\"Date\" datatype=\"double\" ucd=\"time.epoch\"/>\n"
            "<FIELD name=\"RA\" datatype=\"char\" ucd=\"pos.eq.ra;meta.main\" unit=\"h m s\"/>\n"
            "<FIELD name=\"DEC\" datatype=\"char\" ucd=\"pos.eq.dec;meta.main\" unit=\"deg arcmin arcsec\"/>\n"
            "<FIELD name=\"Dobs\" datatype=\"double\" ucd=\"phys.distance\" unit=\"au\"/>\n"
            "<FIELD name=\"VMag\" datatype=\"double\" ucd=\"phot.mag\" unit=\"mag\"/>\n"
            "<DATA><TABLEDATA>\n");
        for (int r = 0; r < rows; ++r) {
            const Row row = MakeRow(r);
            const auto [ra, dec] = SpacedAngles(row);
            // The cells follow the order of the FIELD elements above. The date is a Julian day, as
            // that field is declared a double.
            text += QStringLiteral("<TR><TD>%1</TD><TD>%2</TD><TD>%3</TD><TD>%4</TD><TD>%5</TD></TR>\n")
                        .arg(QString::number(2460310.5 + r / 144.0, 'f', 9), ra, dec, row.distance, row.mag);
        }
        text += QStringLiteral("</TABLEDATA></DATA>\n</TABLE>\n</RESOURCE>\n</VOTABLE>\n");
        break;
    // Comma and None have no form of their own: asking for either gives this semicolon table,
    // whose decimal commas cannot be taken for separators.
    case Layout::Semicolon:
    case Layout::Comma:
    case Layout::None: {
        QStringList heading{kNames[0]};
        for (int i = 1; i < kNames.size(); ++i)
            heading << kNames[i] + u'(' + kUnits[i - 1] + u')';
        text += Join(heading, u";");
        for (int r = 0; r < rows; ++r)
            text += Join(Fields(MakeRow(r), true, true), u";");
        break;
    }
    }
    return text;
}

QString GenerateSpreadsheet(int rows)
{
    QStringList heading{kNames[0]};
    for (int i = 1; i < kNames.size(); ++i)
        heading << kNames[i] + u'(' + kUnits[i - 1] + u')';
    QString text = Join(heading, u";");
    for (int r = 0; r < rows; ++r) {
        QStringList fields = Fields(MakeRow(r), true, true);
        // 2024-01-01T00:10:00.000 -> 01/01/2024 00:10
        const QString& iso = fields[0];
        // The seconds are dropped. `iso` refers to the field being replaced, so all its pieces are
        // copied out before the assignment, and after it `iso` reads as the new date.
        fields[0] = iso.mid(8, 2) + u'/' + iso.mid(5, 2) + u'/' + iso.left(4) + u' ' + iso.mid(11, 5);
        text += Join(fields, u";");
    }
    return text;
}

}  // namespace eph::bench
