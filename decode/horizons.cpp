// JPL Horizons' text output (the API's text, or a saved page), here in CSV:
//
//   Target body name: 1 Ceres (A801 AA)     {source: JPL#48}
//   Center body name: Earth (399)           {source: DE441}
//   ...
//   ******************************************************
//    Date__(UT)__HR:MN, Date_________JDUT, , , R.A._(ICRF), DEC_(ICRF), ...
//   ******************************************************
//   $$SOE
//    2022-Jun-10 00:00, 2459740.500000000, , ,   101.73343,   26.78554, ...
//   $$EOE
//
// Observer tables and vectors tables (JDTDB, Calendar Date (TDB), X, Y, Z,
// VX...) alike; "n.a." is a value not available. The tables in aligned
// columns and the vectors over several lines are cut into the same fields
// (decode/horizons_rows.cpp).

#include "decode/horizons_parts.h"
#include "decode/service_readers.h"
#include "decode/vocabulary.h"

#include "model/scan.h"
#include "model/text_helpers.h"

namespace eph {

namespace {

using namespace horizons;

constexpr Layout kLayout = Layout::Horizons;

QString Refusal(const QString& what) { return QStringLiteral("fichier de JPL Horizons reconnu, mais ") + what; }

// Which columns are carried, and how each is read.
struct Column {
    qsizetype source;
    ValueForm form;
};

struct Columns {
    RowCuts cuts;
    QList<Column> columns;
    QList<ServiceColumn> carried;
};

// 2. Columns: the CSV headings, the last line before $$SOE that is neither
// a ruler nor empty; the date (a Julian day when there is one: its digits
// are finer than the calendar's minutes), then every column the vocabulary
// knows; what the header says of the body, the centre and the scale.
// Empty, or why not.
// The date column: a Julian day when there is one (its time scale after
// "JD"), else the calendar date (its scale in parentheses); -1 if none.
qsizetype DateColumn(const QStringList& headings, ServiceTable& table, QString& scale)
{
    for (qsizetype c = 0; c < headings.size(); ++c) {
        const qsizetype jd = headings[c].indexOf(QStringLiteral("JD"));
        if (jd >= 0 && (headings[c].startsWith(u"Date") || jd == 0)) {
            table.dates = DateForm::JulianDay;
            scale = headings[c].sliced(jd + 2);
            return c;
        }
    }
    for (qsizetype c = 0; c < headings.size(); ++c) {
        if ((headings[c].startsWith(u"Date_") && headings[c].contains(u'(')) ||
            headings[c].startsWith(u"Calendar Date")) {
            const qsizetype open = headings[c].indexOf(u'('), close = headings[c].indexOf(u')');
            if (open >= 0 && close > open) scale = headings[c].sliced(open + 1, close - open - 1);
            return c;
        }
    }
    return -1;
}

// What column c is carried as (its vocabulary heading, empty when it is
// not carried), its unit and how it is read.
struct ColumnRule {
    QString alias, unit;
    ValueForm form = ValueForm::Number;
};
// What the table's output units ("AU-D", "KM-S", "KM-D") make of
// distances, velocities and light time.
struct OutputUnits {
    QString distance, velocity, time;
};

ColumnRule RuleOf(const QString& h, qsizetype c, std::pair<qsizetype, qsizetype> raDec, const OutputUnits& units)
{
    ColumnRule rule{VocabularyHeading(ServiceVocabulary::Horizons, h), QString()};
    QString& alias = rule.alias;
    if (c == raDec.first) {
        alias = QStringLiteral("RA");
        rule.form = ValueForm::Hours;
    } else if (c == raDec.second) {
        alias = QStringLiteral("DEC");
        rule.form = ValueForm::Degrees;
        rule.unit = QStringLiteral("deg");
    } else if (IsCoordinate(h, u"RA") || IsCoordinate(h, u"DEC")) {
        alias.clear();
    } else if (IsCoordinate(h, u"Azi") || IsCoordinate(h, u"Elev")) {
        // The local coordinates ("Azi_(a-app)", "Elev_(r-appr)"), in
        // degrees whatever the format asked for the right ascension.
        alias = IsCoordinate(h, u"Azi") ? QStringLiteral("Az") : QStringLiteral("h");
        rule.unit = QStringLiteral("deg");
    } else if (alias == u"Dobs" || alias == u"Dhelio") {
        rule.unit = QStringLiteral("au");
    } else if (alias.startsWith(u'p') || alias == u"Distance") {
        rule.unit = units.distance;
    } else if (alias == u"VX" || alias == u"VY" || alias == u"VZ" || alias == u"RR") {
        rule.unit = units.velocity;
    } else if (alias == u"light_time") {
        rule.unit = units.time;
    } else if (const QString unit = ServiceUnit(ServiceVocabulary::Horizons, h); !unit.isEmpty()) {
        rule.unit = unit;
    } else if (!alias.isEmpty()) {
        rule.unit = QStringLiteral("deg");
    }
    return rule;
}

// The body, the kind of table, the system, the centre and the time scale.
void ReadComment(const PaneLines& pane, qsizetype soe, bool vectors, const QString& scale, ServiceTable& table)
{
    const QString body = HeaderValue(pane, soe, u"Target body name");
    const QString center = HeaderValue(pane, soe, u"Center body name");
    table.heliocentric = center.startsWith(u"Sun");
    table.commentaire =
        body + (vectors ? QStringLiteral(" : vecteurs") : QStringLiteral(" : éphéméride d'observation"));
    const QString system = HeaderValue(pane, soe, u"Coordinate systm");
    if (!system.isEmpty()) table.commentaire += QStringLiteral(", ") + system;
    if (!center.isEmpty()) table.commentaire += QStringLiteral(", centre ") + center;
    if (!scale.isEmpty()) table.commentaire += QStringLiteral(", dates ") + scale;
}

// Which of the columns to carry hold no value but "n.a." on every row: a
// quantity Horizons cannot give for this target or this centre (the
// azimuth and the elevation from a body's centre, a comet's magnitudes...).
// The rows are read through only while such a column may still hold a
// value.
std::vector<bool> EmptyColumns(const PaneLines& pane, const Marks& marks, const RowCuts& cuts,
                               const std::vector<bool>& carried)
{
    std::vector<bool> empty(carried.size(), false);
    std::vector<QStringView> fields, words;
    qsizetype left = 0;
    bool firstRow = true;
    for (qsizetype k = marks.soe + 1; k < marks.eoe && (firstRow || left > 0); ++k) {
        if (Trim(pane.at(k)).isEmpty()) continue;
        if (!CutRow(pane, k, marks.eoe, cuts, fields, words).isEmpty()) continue;
        for (size_t c = 0; c < empty.size(); ++c) {
            if (!carried[c]) continue;
            const bool missing = c >= fields.size() || IsMissing(Trim(fields[c]));
            if (firstRow) {
                empty[c] = missing;
                left += missing;
            } else if (empty[c] && !missing) {
                empty[c] = false;
                --left;
            }
        }
        firstRow = false;
    }
    return empty;
}

QString ReadColumns(const PaneLines& pane, const Marks& marks, ServiceTable& table, Columns& out)
{
    const qsizetype soe = marks.soe;
    if (QString why = ReadHeadings(pane, soe, out.cuts); !why.isEmpty()) return why;
    const QStringList& headings = out.cuts.headings;
    // Orbital elements (eccentricity, perihelion distance, inclination...)
    // describe an orbit, not where the body is seen: nothing the vocabulary
    // sends.
    if (headings.contains(u"EC") && headings.contains(u"QR") && headings.contains(u"IN"))
        return QStringLiteral(
            "c'est un tableau d'éléments d'orbite (EC, QR, IN…), que le programme n'envoie pas : demander une "
            "éphéméride d'observation (« Observer Table ») ou des vecteurs (« Vector Table »)");
    QString scale;
    const qsizetype dateColumn = DateColumn(headings, table, scale);
    if (dateColumn < 0)
        return QStringLiteral("ligne %1 : aucune colonne de date parmi les titres")
            .arg(pane.LineNumber(out.cuts.headingsLine));
    // Times in a zone ("Date_(ZONE)_HR:MN"): the header says which. The
    // days are counted from the local times, as written.
    if (scale == u"ZONE") {
        const QString zone = HeaderValue(pane, soe, u"Time zone");
        scale = QStringLiteral("en heure locale") + (zone.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(zone));
    }

    const QString outputUnits = HeaderValue(pane, soe, u"Output units");
    OutputUnits units;
    units.distance = outputUnits.startsWith(u"KM") ? QStringLiteral("km") : QStringLiteral("au");
    const bool seconds = outputUnits.endsWith(u"-S");
    units.time = seconds ? QStringLiteral("s") : QStringLiteral("jour");
    units.velocity = units.distance == u"au" ? QStringLiteral("ua") : units.distance;
    units.velocity.append(seconds ? u"/s" : u"/j");
    const auto raDec = RightAscensionAndDeclination(headings);
    std::vector<ColumnRule> rules(static_cast<size_t>(headings.size()));
    std::vector<bool> carried(rules.size(), false);
    for (qsizetype c = 0; c < headings.size(); ++c) {
        const QString& h = headings[c];
        if (c == dateColumn || h.isEmpty() || h.startsWith(u"Date") || h.startsWith(u"Calendar Date") ||
            h.startsWith(u"JD"))
            continue;
        rules[static_cast<size_t>(c)] = RuleOf(h, c, raDec, units);
        if (rules[static_cast<size_t>(c)].alias.isEmpty())
            table.leftOut << h;
        else
            carried[static_cast<size_t>(c)] = true;
    }
    const std::vector<bool> empty = EmptyColumns(pane, marks, out.cuts, carried);
    out.columns = {{dateColumn, ValueForm::Date}};
    out.carried = {{QStringLiteral("Date"), QString(), headings[dateColumn], static_cast<int>(dateColumn) + 1}};
    for (qsizetype c = 0; c < headings.size(); ++c) {
        const size_t i = static_cast<size_t>(c);
        if (!carried[i] || empty[i]) continue;
        out.columns.append({c, rules[i].form});
        out.carried.append({rules[i].alias, rules[i].unit, headings[c], static_cast<int>(c) + 1});
    }
    ReadComment(pane, soe, headings.contains(QStringLiteral("X")), scale, table);
    return QString();
}

// 3. Rows: the lines between $$SOE and $$EOE, cut at the commas; right
// ascension in degrees or hours, as the first row writes it. Empty, or why
// not.
QString ReadRows(const PaneLines& pane, const Marks& marks, const Columns& cols, ServiceTable& table)
{
    // Kept from row to row with their storage.
    std::vector<QStringView> fields;
    std::vector<QStringView> words;
    const qsizetype linesPerRow = 1 + static_cast<qsizetype>(cols.cuts.valuesPerLine.size());
    table.ExpectRows((marks.eoe - marks.soe - 1) / linesPerRow);
    for (qsizetype k = marks.soe + 1; k < marks.eoe; ++k) {
        if (Trim(pane.at(k)).isEmpty()) continue;
        const qsizetype first = k;
        if (QString why = CutRow(pane, k, marks.eoe, cols.cuts, fields, words); !why.isEmpty()) return why;
        table.StartRow();
        for (qsizetype c = 0; c < cols.columns.size(); ++c) {
            const Column& col = cols.columns[c];
            const QStringView text = Trim(fields[static_cast<size_t>(col.source)]);
            // How many words the value has: most are one, known without
            // cutting it; the others are cut, into `words`.
            qsizetype wordCount = text.isEmpty() ? 0 : 1;
            if (wordCount == 1 && !IsOneWord(text)) {
                Words(text, words);
                wordCount = static_cast<qsizetype>(words.size());
            }
            GrowingText& value = table.NextValue();
            switch (col.form) {
            case ValueForm::Date:
                // Horizons writes a year before A.D. 1 as "b0585" (or after
                // "B.C."); the date texts start at year 1, but Julian days
                // are read at any epoch.
                if (table.dates != DateForm::JulianDay &&
                    ((text.size() > 1 && text[0] == u'b' && text[1].isDigit()) || text.startsWith(u"B.C.")))
                    return QStringLiteral(
                               "ligne %1 : la date « %2 » est avant notre ère, et les dates du calendrier ne sont "
                               "lues qu'à partir de l'an 1 : demander les dates en jours juliens (« Time format : "
                               "JD » dans les réglages du tableau) et l'enregistrer de nouveau")
                        .arg(pane.LineNumber(first))
                        .arg(text);
                if (table.dates != DateForm::JulianDay)
                    AppendIsoDate(value, text);
                else if (wordCount == 1)
                    Append(value, text);
                break;
            case ValueForm::Hours:
                // A row that writes it otherwise than the first would be
                // read in the wrong unit.
                if (table.RowCount() == 0) table.rightAscensionInDegrees = wordCount <= 1;
                if (table.rightAscensionInDegrees != (wordCount <= 1))
                    return QStringLiteral(
                               "ligne %1 : l'ascension droite « %2 » n'est pas écrite comme à la première ligne (en "
                               "degrés ou en heures)")
                        .arg(pane.LineNumber(first))
                        .arg(text);
                if (wordCount > 1)
                    AppendHoursText(value, words.data(), wordCount);
                else
                    Append(value, text);
                break;
            case ValueForm::Degrees:
                if (wordCount > 1)
                    AppendDegreesText(value, words.data(), wordCount);
                else
                    Append(value, text);
                break;
            case ValueForm::Number:
            case ValueForm::Time:  // no column of its own here
                // A value with a blank inside is no value.
                if (wordCount == 1) Append(value, text);
                break;
            }
        }
        if (!table.EndRow(pane.LineNumber(first))) break;
    }
    if (table.RowCount() == 0)
        return QStringLiteral("aucune ligne entre « $$SOE » (ligne %1) et « $$EOE » : la demande ne couvre aucune date")
            .arg(pane.LineNumber(marks.soe));
    return QString();
}

// A file a spreadsheet opened and saved again: a first line of its own
// ("Column1,Column2,…"), every line padded with commas to the widest one
// ("$$SOE,,,,", "*****,,,,"), rows quoted as one cell. Its lines as
// Horizons wrote them, each with the number of the user's line; nothing
// when the file is not so.
struct Unpadded {
    TextLines lines;
    std::vector<int> numbers;
};
std::optional<Unpadded> UnpaddedLines(const PaneLines& pane, qsizetype soe)
{
    const QStringView mark = Trim(pane.at(soe));
    if (mark.size() <= 5 || mark[5] != u',') return std::nullopt;
    Unpadded out;
    out.lines.Reserve(pane.lines.Text().size(), pane.count);
    for (qsizetype k = 0; k < pane.count; ++k) {
        QStringView line = pane.at(k);
        if (k == 0 && line.startsWith(u"Column1,")) continue;
        qsizetype end = line.size();
        while (end > 0 && (line[end - 1] == u',' || IsBlank(line[end - 1])))
            --end;
        line = line.first(end);
        const QStringView trimmed = Trim(line);
        if (trimmed.size() >= 2 && trimmed.front() == u'"' && trimmed.back() == u'"')
            line = trimmed.sliced(1, trimmed.size() - 2);
        if (!out.lines.Append(line)) return std::nullopt;
        out.numbers.push_back(pane.LineNumber(k));
    }
    return out;
}

ServiceRead ReadHorizonsLines(const PaneLines& pane, const Marks& header);

}  // namespace

bool LooksLikeHorizons(const PaneLines& pane)
{
    const Marks marks = HeaderMarks(pane);
    return marks.soe >= 0 || marks.named;
}

ServiceRead ReadHorizons(const PaneLines& pane)
{
    const Marks header = HeaderMarks(pane);
    if (header.soe >= 0) {
        if (std::optional<Unpadded> unpadded = UnpaddedLines(pane, header.soe)) {
            const PaneLines lines(unpadded->lines, &unpadded->numbers);
            ServiceRead read = ReadHorizonsLines(lines, HeaderMarks(lines));
            read.table.notes.prepend(QStringLiteral(
                "le fichier a été ouvert puis enregistré par un tableur (virgules ajoutées, lignes entre "
                "guillemets) : il est lu tel qu'Horizons l'avait écrit"));
            return read;
        }
    }
    return ReadHorizonsLines(pane, header);
}

namespace {

ServiceRead ReadHorizonsLines(const PaneLines& pane, const Marks& header)
{
    const Marks marks = FindMarks(pane, header);
    if (marks.soe < 0 && !marks.named) return {};
    if (marks.soe < 0)
        return ServiceRead::Refuse(kLayout, Refusal(QStringLiteral("sans ligne « $$SOE » : le fichier ne contient pas "
                                                                   "de tableau (la demande a échoué, ou seul l'en-tête "
                                                                   "a été copié)")));
    if (marks.eoe < 0)
        return ServiceRead::Refuse(kLayout, Refusal(QStringLiteral("sans ligne « $$EOE » après « $$SOE » (ligne %1) : "
                                                                   "le fichier est tronqué, l'enregistrer de nouveau")
                                                        .arg(pane.LineNumber(marks.soe))));
    ServiceRead read;
    read.outcome = ServiceRead::Outcome::Read;
    ServiceTable& table = read.table;
    table.layout = kLayout;
    table.julianCalendarBefore1582 = true;
    table.title = QStringLiteral("Données de JPL Horizons (Jet Propulsion Laboratory, NASA)");
    table.valuesMayHoldNul = pane.lines.MayHoldNul();
    Columns columns;
    QString why = ReadColumns(pane, marks, table, columns);
    if (why.isEmpty()) why = ReadRows(pane, marks, columns, table);
    if (!why.isEmpty()) return ServiceRead::Refuse(kLayout, Refusal(why));
    // Right ascension's unit, known once the first row said how it is
    // written.
    for (ServiceColumn& c : columns.carried)
        if (c.heading == u"RA")
            c.unit = table.rightAscensionInDegrees ? QStringLiteral("deg") : QStringLiteral("h:m:s");
    table.SetColumns(columns.carried, pane.LineNumber(columns.cuts.headingsLine));
    return read;
}

}  // namespace

}  // namespace eph
