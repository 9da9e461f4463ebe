// Spreadsheets as teachers write them, generated with known values: the
// separator, the headings (English or French, any case, accents or not),
// how the right ascension is written (decimal hours or degrees under their
// unit, hours, minutes and seconds with a point or a comma), the
// declination (decimal, d:m:s, marked), the dates (ISO, a spreadsheet's
// day/month/year, a date and its time in two columns), a tab table's units
// line or none, a column of remarks with empty cells and blanks inside, a
// column of words, two magnitudes. Every value the document carries must
// be the one computed from the generator's own numbers.

#include "model/fast_paths.h"
#include "reading_support.h"

#include <QDateTime>

#include <cmath>
#include <random>

using namespace eph;
using eph::test::Document;
using eph::test::Number;

namespace {

// One generated file: its text, and what the document must carry.
struct Generated {
    QString text;
    QString description;
    std::vector<double> t, ra, dec, distance, magnitude, magnitude2;
};

// d°m's with `decimals` decimals of seconds, as a sexagesimal text's parts.
struct Parts {
    int whole, minutes;
    double seconds;
};
Parts ToParts(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const long long units = std::llround(std::fabs(value) * 3600.0 * scale);
    Parts p;
    p.whole = static_cast<int>(units / (3600LL * static_cast<long long>(scale)));
    p.minutes = static_cast<int>(units / (60LL * static_cast<long long>(scale)) % 60);
    p.seconds = static_cast<double>(units % (60LL * static_cast<long long>(scale))) / scale;
    return p;
}
double FromParts(const Parts& p, bool negative)
{
    const double v = p.whole + p.minutes / 60.0 + p.seconds / 3600.0;
    return negative ? -v : v;
}
QString Seconds(double s, int decimals, QChar mark)
{
    QString text = QString::number(s, 'f', decimals);
    if (s < 10) text.prepend(u'0');
    return text.replace(u'.', mark);
}

Generated Generate(std::mt19937& rng)
{
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    Generated g;
    const QChar sep = QStringView(u";,\t")[pick(3)];
    const QChar decimal = sep == u',' ? QChar(u'.') : pick(2) ? QChar(u',') : QChar(u'.');
    const bool french = pick(2);
    const int raForm = pick(4);                            // decimal hours, decimal degrees, h:m:s, h:m:s with comma
    const int decForm = pick(4);                           // decimal, d:m:s, marked, d m s
    const int dateForm = sep == u',' ? pick(2) : pick(3);  // ISO, spreadsheet, date and time apart
    const int rows = 3 + pick(18);
    const int stepMinutes = 1 + pick(600);
    // a tab table's units line under its headings, which then say no unit
    const bool unitsLine = sep == u'\t' && pick(2);
    // a tab table as a copied result page of the IMCCE: the page's lines
    // above it, with or without its units line
    const bool page = sep == u'\t' && pick(3) == 0;
    const int extra = pick(3);  // none, remarks (some empty, some with blanks), a word on every row
    const bool twoMagnitudes = pick(3) == 0;
    g.description = QStringLiteral("sep %1, French %2, RA %3, DEC %4, dates %5, %6 rows every %7 min, units line %8, "
                                   "extra %9, two magnitudes %10, page %11")
                        .arg(sep == u'\t' ? QStringLiteral("tab") : QString(sep))
                        .arg(french)
                        .arg(raForm)
                        .arg(decForm)
                        .arg(dateForm)
                        .arg(rows)
                        .arg(stepMinutes)
                        .arg(unitsLine)
                        .arg(extra)
                        .arg(twoMagnitudes)
                        .arg(page);

    auto cased = [&](QString h) {
        switch (pick(3)) {
        case 0:
            return h.toUpper();
        case 1:
            return h.toLower();
        default:
            return h;
        }
    };
    const QString raUnit = raForm == 0 ? QStringLiteral("h") : raForm == 1 ? QStringLiteral("deg") : QString();
    // units are one whatever their letters: "deg", "Deg", "DEG"
    auto withUnit = [&](const QString& heading, const QString& unit) {
        return unitsLine || unit.isEmpty() ? heading : heading + QStringLiteral(" (%1)").arg(cased(unit));
    };
    QStringList headings{QStringLiteral("Date")}, units{QString()};
    if (dateForm == 2) {
        headings << (french ? QStringLiteral("Heure") : QStringLiteral("UTC"));
        units << QStringLiteral("jour");
    }
    QString ra = french ? (pick(2) ? QStringLiteral("Ascension droite") : QStringLiteral("Ascension Droite"))
                        : QStringLiteral("RA");
    QString dec =
        french ? (pick(2) ? QStringLiteral("Déclinaison") : QStringLiteral("Declinaison")) : QStringLiteral("DEC");
    headings << withUnit(cased(ra), raUnit) << withUnit(cased(dec), QStringLiteral("deg"));
    units << (raUnit.isEmpty() ? QStringLiteral("h:m:s") : raUnit) << QStringLiteral("deg");
    if (extra > 0) {
        headings << (extra == 1 ? QStringLiteral("Remarque") : QStringLiteral("Const"));
        units << QString();
    }
    headings << withUnit(QStringLiteral("Distance"), QStringLiteral("au"));
    units << QStringLiteral("au");
    if (twoMagnitudes) {
        headings << QStringLiteral("Magnitude") << QStringLiteral("Mv");
        units << QStringLiteral("mag") << QStringLiteral("mag");
    }
    g.text = page ? QStringLiteral("Logo IMCCE\nFormulaire\tRésultats\nDOCUMENTATION\nCorps : Mars\n"
                                   "Coordonnées géocentriques équatoriales\n")
                  : QString();
    g.text += headings.join(sep) + u'\n';
    if (unitsLine) g.text += units.join(sep) + u'\n';
    const QStringList remarks{QString(), QStringLiteral("nuageux"), QStringLiteral("voile léger"), QString(),
                              QStringLiteral("clair")};

    // A day past the 12th in the first row: the column then says itself
    // which of day and month comes first (otherwise the regional settings
    // decide, and say so).
    const QDateTime start(QDate(2024, 1, 13 + pick(16)), QTime(pick(24), pick(60)));
    for (int r = 0; r < rows; ++r) {
        const QDateTime when = start.addSecs(qint64(r) * stepMinutes * 60);
        g.t.push_back(static_cast<double>(qint64(r) * stepMinutes * 60) / 86400.0);
        QStringList cells;
        switch (dateForm) {
        case 0:
            cells << when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
            break;
        case 1:
            cells << when.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
            break;
        default:
            cells << when.toString(QStringLiteral("dd/MM/yyyy")) << when.toString(QStringLiteral("HH:mm"));
        }
        // α: hours from 0 to 24, kept to what each form can write
        const double hours = std::uniform_real_distribution<double>(0, 23.9)(rng);
        if (raForm == 0) {
            const QString text = QString::number(hours, 'f', 6);
            g.ra.push_back(text.toDouble() * 15.0);
            cells << QString(text).replace(u'.', decimal);
        } else if (raForm == 1) {
            const QString text = QString::number(hours * 15.0, 'f', 5);
            g.ra.push_back(text.toDouble());
            cells << QString(text).replace(u'.', decimal);
        } else {
            const Parts p = ToParts(hours, 2);  // hours, minutes, seconds
            g.ra.push_back(FromParts(p, false) * 15.0);
            cells << QStringLiteral("%1:%2:%3")
                         .arg(p.whole)
                         .arg(p.minutes, 2, 10, QChar(u'0'))
                         .arg(Seconds(p.seconds, 2, raForm == 3 && sep != u',' ? QChar(u',') : QChar(u'.')));
        }
        // δ between -89 and 89
        const double degrees = std::uniform_real_distribution<double>(-89, 89)(rng);
        const QChar secondsMark = sep != u',' && pick(2) ? QChar(u',') : QChar(u'.');
        if (decForm == 0) {
            const QString text = QString::number(degrees, 'f', 5);
            g.dec.push_back(text.toDouble());
            cells << QString(text).replace(u'.', decimal);
        } else {
            const Parts p = ToParts(degrees, 1);
            g.dec.push_back(FromParts(p, degrees < 0));
            const QString sign = degrees < 0 ? QStringLiteral("-") : QStringLiteral("+");
            cells << (decForm == 1   ? QStringLiteral("%1%2:%3:%4")
                      : decForm == 2 ? QStringLiteral("%1%2°%3'%4\"")
                                     : QStringLiteral("%1%2 %3 %4"))
                         .arg(sign)
                         .arg(p.whole)
                         .arg(p.minutes, 2, 10, QChar(u'0'))
                         .arg(Seconds(p.seconds, 1, secondsMark));
        }
        if (extra == 1) cells << remarks[pick(static_cast<int>(remarks.size()))];
        if (extra == 2) cells << QStringLiteral("Gem");
        const QString distance = QString::number(std::uniform_real_distribution<double>(0.3, 5)(rng), 'f', 9);
        g.distance.push_back(distance.toDouble());
        cells << QString(distance).replace(u'.', decimal);
        if (twoMagnitudes) {
            const QString m1 = QString::number(std::uniform_real_distribution<double>(-3, 15)(rng), 'f', 2);
            const QString m2 = QString::number(std::uniform_real_distribution<double>(-3, 15)(rng), 'f', 2);
            g.magnitude.push_back(m1.toDouble());
            g.magnitude2.push_back(m2.toDouble());
            cells << QString(m1).replace(u'.', decimal) << QString(m2).replace(u'.', decimal);
        }
        g.text += cells.join(sep) + u'\n';
    }
    return g;
}

void ExpectNear(const QStringList& sent, const std::vector<double>& expected, double tolerance, const char* what)
{
    ASSERT_EQ(sent.size(), static_cast<qsizetype>(expected.size())) << what;
    for (size_t r = 0; r < expected.size(); ++r)
        ASSERT_NEAR(Number(sent[static_cast<qsizetype>(r)]), expected[r], tolerance) << what << ", row " << r;
}

TEST(GeneratedSpreadsheetsTest, EveryValueReadsBackAsGenerated)
{
    std::mt19937 rng(20270101);
    for (int file = 0; file < 3000; ++file) {
        const Generated g = Generate(rng);
        SCOPED_TRACE(g.description.toStdString() + "\n" + g.text.toStdString());
        for (const auto& rs : {eph::test::French(), eph::test::English()}) {
            eph::test::Reading run;
            run.rs = rs;
            run.Text(g.text).Analyse();
            ASSERT_TRUE(run.acq.AcqFaite) << run.report.messages.value(0).Full().toStdString();
            ASSERT_EQ(run.report.WarningCount(), 0) << run.Warnings().join(u'\n').toStdString();
            const QString document = BuildTransferDocument(run.acq, AngleUnit::Degrees, rs);
            {
                // the plain way, without the shortcuts, writes the same
                const ReferencePaths plain;
                eph::test::Reading reference;
                reference.rs = rs;
                reference.Text(g.text).Analyse();
                ASSERT_EQ(BuildTransferDocument(reference.acq, AngleUnit::Degrees, rs), document);
            }
            const Document doc(document);
            ExpectNear(doc.Column(QStringLiteral("t")), g.t, 1e-12, "t");
            ExpectNear(doc.Column(QStringLiteral("α")), g.ra, 1e-9, "α");
            ExpectNear(doc.Column(QStringLiteral("δ")), g.dec, 1e-9, "δ");
            ExpectNear(doc.Column(QStringLiteral("r")), g.distance, 1e-12, "r");
            if (!g.magnitude.empty()) {
                ExpectNear(doc.Column(QStringLiteral("Vmag")), g.magnitude, 1e-12, "Vmag");
                ExpectNear(doc.Column(QStringLiteral("Vmag_2")), g.magnitude2, 1e-12, "Vmag_2");
            }
        }
    }
}

}  // namespace
