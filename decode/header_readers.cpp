#include "decode/header_readers.h"

#include "decode/data_rows.h"
#include "decode/field_splitter.h"
#include "model/conversion_error.h"
#include "model/parsers.h"
#include "model/scan.h"
#include "model/text_helpers.h"

#include <algorithm>
#include <limits>

namespace eph {

namespace {

// Why no layout read the text, and what to copy instead.
const QString kWhatToCopy = QStringLiteral(
    "formes essayées : la première ligne n'a ni tabulation, ni point-virgule, ni virgule (ce n'est pas un "
    "tableau) ; aucune ligne « Formulaire » ni « Logo IMCCE » (ce n'est pas une page de l'IMCCE copiée) ; "
    "aucune ligne « $$ » (ce n'est pas un fichier texte de l'IMCCE). Copier toute la page de résultats "
    "(Ctrl+A puis Ctrl+C), ou le tableau depuis sa ligne d'en-tête.");

int HeaderWidth(qsizetype fields) { return static_cast<int>(std::min<qsizetype>(fields, kHeaderChannels)); }

// "px (au)" as the IMCCE's own CSV export writes its headings: the blanks
// right before a "(" outside double quotes go, so that the splitter keeps
// name and unit together ("px(au)"). Quoted headings stay as they are.
QString JoinUnitsToNames(QStringView line)
{
    QString out;
    out.reserve(line.size());
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"') quoted = !quoted;
        if (!quoted && IsBlank(c)) {
            qsizetype j = i;
            while (j < line.size() && IsBlank(line[j]))
                ++j;
            if (j < line.size() && line[j] == u'(') {
                i = j - 1;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

// "Nom (unité)": the unit is what stands between the first "(" and the
// first ")", the name what stands before the "(".
void SplitUnit(QStringView heading, Tvoie& v, bool trimName)
{
    const qsizetype open = heading.indexOf(u'(');
    const qsizetype close = heading.indexOf(u')');
    if (open < 0 || close < 0) {
        v.Nom = (trimName ? Trim(heading) : heading).toString();
        return;
    }
    v.Unite = close > open ? heading.sliced(open + 1, close - open - 1).toString() : QString();
    const QStringView name = heading.first(open);
    v.Nom = (trimName ? Trim(name) : name).toString();
}

// "Corps : Mars" gives Mars: the field after the first field, among all
// but the last, that holds a colon.
void ReadBodyName(QStringView line, QChar separator, QString& commentaire)
{
    FieldList fields;
    SplitLine(line, separator, fields);
    for (qsizetype j = 0; j + 1 < fields.count(); ++j) {
        if (fields[j].contains(u':')) {
            commentaire = fields[j + 1].toString();
            return;
        }
    }
}

}  // namespace

namespace {

// The first heading that the splitter cuts in two: a cell between the
// separators that holds a blank other than before its "(unit)".
QString FirstSplitHeading(const QStringList& cells)
{
    for (const QString& cell : cells) {
        const QString joined = JoinUnitsToNames(cell);
        for (QChar c : joined)
            if (IsBlank(c)) return cell;
    }
    return QString();
}

// How many fields the first data row from line `from` has, cut as the
// row reader cuts it, and how many cells between its separators alone;
// -1 when no row follows.
std::pair<qsizetype, qsizetype> FirstRowFieldCount(const Analysis& a, qsizetype from)
{
    for (qsizetype k = from; k < a.pane.count && k < from + 2; ++k) {
        if (!IsDataRow(a.pane.at(k))) continue;
        qsizetype cells = 0;
        CutAtSeparator(a.pane.at(k), a.run.Separator, 0, &cells);
        return {CountFields(a.pane.at(k), a.run.Separator), cells};
    }
    return {-1, -1};
}

// The headings past the table's width that the information names.
constexpr qsizetype kHeadingsNamed = kHeaderChannels + 10;

// The headings of line k: cut as every line is (blanks end a field too),
// unless cutting at the separator alone gives as many headings as the
// rows have fields and the usual cut does not. That is a spreadsheet's
// heading line, whose headings hold blanks ("Ascension droite").
// Every heading is counted, those past the table's width too: the rows
// are checked against them all. Headings and rows whose cells between the
// separators agree are cut so too: the blanks inside cells ("Ascension
// droite", "-61 30 58,9") then cut neither.
QStringList HeadingCells(Analysis& a, qsizetype k, QStringView line, qsizetype rowsFrom)
{
    FieldList fields;
    SplitLine(line, a.run.Separator, fields, kHeadingsNamed);
    QStringList cells = fields.ToStringList();
    qsizetype count = FieldCount(fields, kHeadingsNamed, a.run.Separator);
    qsizetype wholeCount = 0;
    const QStringList wholeCells = CutAtSeparator(line, a.run.Separator, kHeadingsNamed, &wholeCount);
    // A row may hold blanks inside its cells too ("-61 30 58,9"): its cells
    // between separators then tell.
    const auto [rowFields, rowCells] = FirstRowFieldCount(a, rowsFrom);
    a.run.headingsAreCells = count == wholeCount;
    const bool cellsAgree = rowCells > 0 && count != wholeCount && wholeCount == rowCells;
    if ((rowFields > 0 && count != rowFields && wholeCount == rowFields) || cellsAgree) {
        cells = wholeCells;
        count = wholeCount;
        a.run.headingsAreCells = true;
    } else {
        a.run.splitHeading = FirstSplitHeading(wholeCells.first(std::min<qsizetype>(wholeCells.size(), kFieldLimit)));
    }
    a.run.headingLine = static_cast<int>(k);
    a.run.headingCount = static_cast<int>(std::min<qsizetype>(count, std::numeric_limits<int>::max()));
    a.run.headingsBeyond = cells.mid(kHeaderChannels);
    return cells;
}

// Tab table, names line:  Date<TAB>RA<TAB>DEC<TAB>Mv
void ReadNamesLine(Analysis& a, qsizetype k)
{
    a.acq.ClearChannels();
    const QStringList cells = HeadingCells(a, k, a.pane.at(k), k + 2);
    a.acq.NbreVoies = HeaderWidth(cells.size());
    for (int j = 0; j < a.acq.NbreVoies; ++j)
        a.acq.Voie(j).Nom = cells[j];
}

// Tab table, units line:  <TAB>h<TAB>deg<TAB>mag  (the empty date unit is
// swallowed by the splitter, hence the "undefined" put in front).
void ReadUnitsLine(Analysis& a, qsizetype k)
{
    // Headings cut at the separators alone: so are their units, empty ones
    // kept in their place ("<TAB><TAB>mag" under "Date<TAB>Remarque<TAB>Mv").
    if (a.run.headingsAreCells) {
        qsizetype total = 0;
        const QStringList cells = CutAtSeparator(a.pane.at(k), a.run.Separator, kFieldLimit, &total);
        if (total == a.acq.NbreVoies) {
            for (int j = 0; j < a.acq.NbreVoies; ++j)
                a.acq.Voie(j).Unite = cells[j];
            return;
        }
    }
    QString line = a.pane.at(k).toString();
    FieldList fields;
    SplitLine(line, a.run.Separator, fields, kFieldLimit);
    if (fields.count() < a.acq.NbreVoies) {
        line = QStringLiteral("undefined") + a.run.Separator + line;
        SplitLine(line, a.run.Separator, fields, kFieldLimit);
    }
    try {
        for (int j = 0; j < a.acq.NbreVoies; ++j)
            a.acq.Voie(j).Unite = fields.at(j).toString();
    } catch (ConversionError& e) {
        e.SetDetail(QStringLiteral("ligne %1 : la ligne des unités compte %2 champs pour %3 colonnes")
                        .arg(k + 1)
                        .arg(fields.count() - 1)  // without the "undefined" put in front
                        .arg(a.acq.NbreVoies));
        throw;
    }
}

// A spreadsheet's second line holding the units of a copied page
// (";h:m:s;d:m:s;au;mag"): some text, and no field that starts like a
// number.
bool IsUnitsLine(QStringView line, QChar separator)
{
    if (!line.contains(separator)) return false;
    bool text = false;
    for (const QString& cell : CutAtSeparator(line, separator)) {
        if (cell.isEmpty()) continue;
        const QChar c = cell[0];
        if (c.isDigit() || c == u'+' || c == u'-' || c == u'.' || c == u',') return false;
        text = true;
    }
    return text;
}

// Semicolon or comma table:  Date;RA(h);DEC(deg);Distance(au);Mv
// or, saved by a spreadsheet from a copied page, the page's units second:
//   Date;RA;DEC;Distance;Mv
//   ;h:m:s;d:m:s;au;mag
bool ReadCsvHeader(Analysis& a, QChar separator)
{
    a.run.Separator = separator;
    a.acq.ClearChannels();
    a.acq.NbreVoies = 0;
    const bool unitsLine = IsUnitsLine(a.pane.at(1), separator);
    a.run.CurrentLine = unitsLine ? 2 : 1;
    const QStringList cells = HeadingCells(a, 0, JoinUnitsToNames(a.pane.at(0)), a.run.CurrentLine);
    a.acq.NbreVoies = HeaderWidth(cells.size());
    for (int j = 0; j < a.acq.NbreVoies; ++j)
        SplitUnit(cells[j], a.acq.Voie(j), false);
    if (unitsLine) {
        const QStringList units = CutAtSeparator(a.pane.at(1), separator);
        for (int j = 0; j < a.acq.NbreVoies && j < units.size(); ++j)
            if (a.acq.Voie(j).Unite.isEmpty()) a.acq.Voie(j).Unite = units[j];
    }
    return true;
}

// A names line with no units line under it: the units, if any, stand in
// the headings ("RA(h)"), as in a semicolon table.
void ReadHeadingsWithUnits(Analysis& a, qsizetype k)
{
    a.acq.ClearChannels();
    const QStringList cells = HeadingCells(a, k, JoinUnitsToNames(a.pane.at(k)), k + 1);
    a.acq.NbreVoies = HeaderWidth(cells.size());
    for (int j = 0; j < a.acq.NbreVoies; ++j)
        SplitUnit(cells[j], a.acq.Voie(j), false);
}

}  // namespace

// Tab table: a names line, then a units line. A table a spreadsheet copied
// has no units line: its second line is its first row, and its units, if
// any, stand in its headings ("RA(h)"), as in a semicolon table.
bool ReadTabHeader(Analysis& a)
{
    a.run.Separator = u'\t';
    ReadNamesLine(a, 0);
    // A first line that is itself a row is no line of headings: the table
    // was copied without them, which the analysis says. A units line starts
    // with the date's empty unit, a letter or a symbol: a second line that
    // is a row by the row rule is the first row, whatever words it holds
    // ("Gem", a body's name). Taken for units, it would be a row lost and
    // its values sent as units.
    if (IsDataRow(a.pane.at(0)) || !IsDataRow(a.pane.at(1))) {
        ReadUnitsLine(a, 1);
        a.run.CurrentLine = 2;
        return true;
    }
    ReadHeadingsWithUnits(a, 0);
    a.run.CurrentLine = 1;
    a.report.warnings.append({a.pane.LineNumber(1),
                              QStringLiteral("pas de ligne des unités : c'est la première ligne de données ; les "
                                             "unités sont lues dans les titres"),
                              true});
    return true;
}

bool ReadSemicolonHeader(Analysis& a) { return ReadCsvHeader(a, u';'); }
bool ReadCommaHeader(Analysis& a) { return ReadCsvHeader(a, u','); }

bool IsImccePage(const PaneLines& pane)
{
    // Most lines hold neither first letter: no search for the words then.
    LineMarks marks(pane.lines,
                    [](const char16_t* s, qsizetype i, qsizetype n) { return FindEitherFar(s, i, n, u'F', u'L'); });
    for (qsizetype i = 0; i < pane.count; ++i) {
        const QStringView line = pane.at(i);
        if (!marks.Holds(line)) continue;
        if (line.contains(u"Formulaire") || line.contains(u"Logo IMCCE")) return true;
    }
    return false;
}

// Copied result page: page furniture, then
//   DOCUMENTATION
//   Corps : Mars
//   Coordonnées : géocentriques, équatoriales
//   Date<TAB>RA<TAB>DEC<TAB>Distance
//   <TAB>h:m:s<TAB>d:m:s<TAB>au
//   2024-12-25T00:00:00.000<TAB>7:58:03.12<TAB>+24°31'05.6"<TAB>0.6489
bool ReadImccePageHeader(Analysis& a)
{
    a.run.CurrentLine = 0;
    a.run.Separator = u'\t';
    a.acq.Commentaire.clear();
    bool documentation = false;
    bool found = false;
    while (!found && a.run.CurrentLine < a.pane.count) {
        const QStringView line = a.pane.at(a.run.CurrentLine);
        const QString U = UpperCase(line);
        if (U.contains(u"DOCUMENTATION")) {
            documentation = true;
        } else if (documentation) {
            if (U.contains(u"CORPS")) ReadBodyName(line, u'\t', a.acq.Commentaire);
            if (U.contains(u"COORDONN")) {
                a.acq.HelioCentrique = U.contains(u"LIOCENTRE");
                a.acq.CentreKnown = true;
                a.acq.Commentaire.append(u" : ").append(line);
            }
            if (U.contains(u"DATE")) {
                ReadNamesLine(a, a.run.CurrentLine);
                ++a.run.CurrentLine;
                // A page copied without its units line: the line under the
                // names is the first row, and is read as one.
                if (IsDataRow(a.pane.at(a.run.CurrentLine))) {
                    ReadHeadingsWithUnits(a, a.run.CurrentLine - 1);
                    a.report.warnings.append({a.pane.LineNumber(a.run.CurrentLine),
                                              QStringLiteral("pas de ligne des unités sous les titres : cette ligne "
                                                             "est lue comme la première ligne de données"),
                                              true});
                    return true;
                }
                ReadUnitsLine(a, a.run.CurrentLine);
                found = true;
            }
        }
        ++a.run.CurrentLine;
    }
    return found;
}

namespace {
// "12: Distance (au)" -> channel 11. Numbers outside the table are refused
// before anything is written.
void ReadColumnDefinition(Analysis& a, QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    qint32 n = 0;
    try {
        n = StrToInt(line.first(std::max<qsizetype>(colon, 0)));
    } catch (ConversionError& e) {
        e.SetDetail(QStringLiteral("ligne %1 : une ligne qui commence par un chiffre avant la ligne « $$ » est prise "
                                   "pour une définition de colonne, attendue sous la forme « 3: Dec (deg) »")
                        .arg(a.run.CurrentLine + 1));
        throw;
    }
    if (n < 1 || n > kHeaderChannels) {
        ConversionError e(QStringLiteral("Colonne %1 hors limites : un fichier d'éphémérides compte "
                                         "au plus %2 colonnes, numérotées de 1 à %2.")
                              .arg(n)
                              .arg(kHeaderChannels));
        e.SetDetail(QStringLiteral("ligne %1 : « %2 »").arg(a.run.CurrentLine + 1).arg(line));
        throw e;
    }
    a.acq.NbreVoies = n;
    // The rows hold one value per definition, whatever their numbers.
    ++a.run.headingCount;
    Tvoie& v = a.acq.Voie(n - 1);
    const QStringView heading = line.size() > 3 ? line.sliced(3) : QStringView();
    v.Unite.clear();
    SplitUnit(heading, v, true);
}
}  // namespace

// IMCCE text file:
//   Corps : Jupiter
//   Type de coordonnées : écliptiques, centre : héliocentre
//   Colonnes :
//   1: Date (UTC)
//   2: Long (deg)
//   $$
//   2024-01-01T00:00:00.000 45.123456 ...
bool ReadImcceTextHeader(Analysis& a)
{
    a.run.Separator = u' ';
    a.acq.ClearChannels();
    a.run.CurrentLine = 0;
    a.acq.Commentaire.clear();
    bool found = false;
    // Most lines (the rows) hold none of the marks' first letters.
    LineMarks marks(a.pane.lines, [](const char16_t* s, qsizetype i, qsizetype n) {
        return FindAnyOfFar(s, i, n, u'O', u'C', u'$', u'c');
    });
    while (!found && a.run.CurrentLine < a.pane.count) {
        const QStringView line = a.pane.at(a.run.CurrentLine);
        if (!marks.Holds(line)) {
            if (line.size() > 1 && line[0] >= u'0' && line[0] <= u'9') ReadColumnDefinition(a, line);
        } else if (line.contains(u"Options") || line.contains(u"Colonnes")) {
            // ignored
        } else if (line.contains(u"$$")) {
            found = true;
        } else if (line.contains(u"Corps")) {
            ReadBodyName(line, a.run.Separator, a.acq.Commentaire);
        } else if (line.contains(u"coordonn")) {
            a.acq.HelioCentrique = line.contains(u"liocentre");
            a.acq.CentreKnown = true;
            a.acq.Commentaire.append(u" : ").append(line);
        } else if (line.size() > 1 && line[0] >= u'0' && line[0] <= u'9') {
            ReadColumnDefinition(a, line);
        }
        ++a.run.CurrentLine;
    }
    if (!found) a.report.messages.append({QStringLiteral("Impossible de décoder"), kWhatToCopy});
    return found;
}

}  // namespace eph
