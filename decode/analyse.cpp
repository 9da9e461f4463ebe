/*
 * Turns a text split into lines, or a service's table of cells, into an Acquisition and a report
 * that says what was read or why nothing usable was. ReadLayoutTable and ReadServiceTable each set
 * up an Analysis, which ties the acquisition, the run's state, the pane and the report together.
 * ReadTable then names the columns, reads the rows and sets AcqFaite. ReportEnd must come last,
 * because it picks its closing message from that flag, the refusal and the messages already there.
 * Stopped, NoLayoutReport and Refused build reports without going through ReadTable.
 */
#include "decode/analyse.h"

#include "decode/data_rows.h"
#include "decode/table_reading.h"
#include "decode/vocabulary.h"

#include <algorithm>

namespace eph {

QString AnalysisReport::LineCountText() const { return QString::number(lineCount) + QStringLiteral(" lignes"); }
QString AnalysisReport::RowCountText() const { return QString::number(rowCount) + QStringLiteral(" données"); }

namespace {

QString TruncationMessage()
{
    // A single arg call fills both %1 marks, so the two figures in the sentence cannot differ.
    return QStringLiteral("Le tableau compte plus de %1 lignes de données : seules les %1 premières ont été lues.")
        .arg(kRowCapacity);
}

}  // namespace

namespace {

// The dates alone are nothing to draw: a table is sent for a channel
// besides t.
bool IsDates(const Tvoie& v) { return v.Nom == u"t" && FormOf(v.Nom) == ValueForm::Date; }

// A channel counts only if Utile is set and it is not the dates. A table holding t alone gives
// false, which keeps AcqFaite false in ReadTable.
bool HasSentChannel(const Acquisition& acq)
{
    const auto channels = acq.Channels();
    return std::any_of(channels.begin(), channels.end(), [](const Tvoie& v) { return v.Utile && !IsDates(v); });
}

// The headings, the dates' aside.
QStringList Headings(const Acquisition& acq)
{
    QStringList names;
    for (const Tvoie& v : acq.Channels())
        if (!IsDates(v)) names << v.Nom;
    return names;
}

// Separates files for which the advice is to ask the service for other quantities from texts that
// have to be copied again.
bool IsService(Layout layout)
{
    return layout == Layout::MiriadeVoTable || layout == Layout::MiriadeText || layout == Layout::Horizons ||
           layout == Layout::MiriadeCsv;
}

// Why the text gave no usable table, in one plain line.
QString UnusableDetail(const Analysis& a, bool headerRead, int stopLine, int minRows)
{
    // The tests go from the earliest failure to the latest and the first that holds gives the
    // reason, so their order matters: each one relies on the earlier ones having been ruled out.
    const Acquisition& acq = a.acq;
    if (a.pane.count < 2)
        return QStringLiteral(
                   "le texte compte %1 ligne : copier toute la page de résultats (Ctrl+A puis Ctrl+C), "
                   "ou le tableau depuis sa ligne d'en-tête")
            .arg(a.pane.count);
    // The pane has at least two lines from here on, so at(0) exists.
    if (a.report.layout == Layout::None)
        return a.pane.at(0).isEmpty()
                   ? QStringLiteral("la première ligne est vide : copier le tableau depuis sa ligne d'en-tête")
                   : QStringLiteral(
                         "la première ligne n'a ni tabulation, ni point-virgule, ni virgule, ni blanc : "
                         "ce n'est pas un en-tête de tableau");
    if (!headerRead && a.report.layout == Layout::ImccePage)
        return QStringLiteral(
            "page de l'IMCCE sans ligne « Date » après « DOCUMENTATION » : copier toute la page "
            "de résultats, une fois l'éphéméride calculée");
    if (!headerRead) return QStringLiteral("aucun en-tête de tableau trouvé");
    const bool table =
        a.report.layout == Layout::Tab || a.report.layout == Layout::Semicolon || a.report.layout == Layout::Comma;
    // Without its headings, a copied table has its first row of values sitting where the titles
    // should be; this has to be caught before the column and row counts, which would give a
    // misleading reason.
    if (table && IsDataRow(a.pane.at(0)))
        return QStringLiteral(
            "la ligne 1 est une ligne de données : les lignes des titres et des unités manquent. Copier le "
            "tableau à partir de sa ligne « Date » (ou toute la page de résultats, Ctrl+A puis Ctrl+C)");
    if (IsService(a.report.layout) && !HasSentChannel(acq))
        return QStringLiteral(
            "rien à envoyer en dehors des dates : aucune autre colonne du fichier n'est connue du programme, ou "
            "elles n'ont pas de valeur. Demander au service des positions (ascension droite et déclinaison, "
            "longitude et latitude, ou x, y, z), des distances ou des magnitudes");
    if (acq.NbreVoies <= 1)
        return QStringLiteral(
                   "ligne 1 : une seule colonne trouvée (« %1 ») : le séparateur des colonnes n'a pas été "
                   "reconnu")
            .arg(acq.NbreVoies == 1 ? acq.Voies[0].Nom : QString());
    if (acq.NbreData < minRows)
        return QStringLiteral(
                   "%1 lignes de données lues, il en faut au moins %3 : la lecture s'arrête ligne %2, "
                   "vide ou qui ne commence pas par un chiffre")
            .arg(acq.NbreData)
            .arg(stopLine)
            .arg(minRows);
    // Columns and rows are sufficient by now, so what remains is that no channel besides the dates
    // is marked to be sent.
    const auto channels = acq.Channels();
    const bool dates = std::any_of(channels.begin(), channels.end(), [](const Tvoie& v) { return IsDates(v); });
    // Both texts go in through one arg call, so a heading that itself contains a percent mark and
    // a digit is not taken for a place to fill.
    return QStringLiteral("%1aucune colonne reconnue parmi : %2")
        .arg(dates ? QStringLiteral("rien à envoyer en dehors des dates : ") : QString(),
             Headings(acq).join(QStringLiteral(", ")));
}

}  // namespace

QString AnalysisMessage::Full() const { return detail.isEmpty() ? text : text + u'\n' + detail; }

QString AnalysisWarning::Text() const { return line > 0 ? QStringLiteral("ligne %1 : %2").arg(line).arg(text) : text; }

qsizetype AnalysisReport::WarningCount() const
{
    // Notes flagged as information are not counted, so the command line's --strict, which refuses
    // when this is above zero, lets them through.
    return std::count_if(warnings.cbegin(), warnings.cend(), [](const AnalysisWarning& w) { return !w.information; });
}

namespace {

// The layouts' tables need three rows; a service's file says what it holds,
// and one of its rows is a table.
constexpr int kLayoutMinRows = 3;
constexpr int kServiceMinRows = 1;

// Once a header is read: the columns named, the rows read, the counts.
// The rows come from `readRows()`: a text's lines, or a service's cells.
template <class ReadRows>
void ReadTable(Analysis& a, const QStringList& leftOut, int minRows, ReadRows&& readRows)
{
    Acquisition& acq = a.acq;
    QStringList labels = a.run.columnLabels;
    // Columns without a label get one from their position, counted from 1, and their heading: the
    // second column, headed "RA", becomes "colonne 2 (RA)". This is done before IdentifyColumns so
    // that the label keeps the heading as it was read.
    for (qsizetype i = labels.size(); i < acq.NbreVoies; ++i)
        labels << QStringLiteral("colonne %1 (%2)").arg(i + 1).arg(acq.Voie(static_cast<int>(i)).Nom);
    const QStringList unknown = leftOut + IdentifyColumns(acq);
    RowsRead rows = readRows();
    // The rows are read by the names the vocabulary gave: renamed after.
    for (const QString& note : NameEachChannelOnce(acq, labels))
        a.report.warnings.append({0, note, true});
    a.report.rowsTruncated = rows.truncated;
    a.report.warnings += rows.warnings;
    // A refusal that is not empty keeps AcqFaite false below, however many rows were read, and
    // ReportEnd then gives it as the reason.
    a.refusal = rows.refusal;
    a.report.stopLine = rows.stopLine;
    a.report.stopColumn = rows.stopColumn;
    const int rowsCounted = rows.rowsCounted;
    if (!unknown.isEmpty()) {
        // A header holds at most 24 columns; a service's file may name
        // eighty (Horizons' "all quantities"): the first ten then say enough.
        QString names = unknown.join(QStringLiteral(", "));
        // With kHeaderChannels at 24, 24 unknown names are all listed, while 30 give the first ten
        // and "et 20 autres".
        if (unknown.size() > kHeaderChannels)
            names =
                unknown.first(10).join(QStringLiteral(", ")) + QStringLiteral(" et %1 autres").arg(unknown.size() - 10);
        a.report.warnings.append({0, QStringLiteral("colonnes non reconnues, non envoyées : ") + names, true});
    }
    if (a.run.headingCount > kHeaderChannels) {
        // Past the table's width nothing is read: say which columns.
        QString names = a.run.headingsBeyond.join(QStringLiteral(", "));
        // headingsBeyond may name only some of the extra columns, so the rest are counted: 40
        // headings, 24 read and 10 named leave 6 others.
        const int more = a.run.headingCount - kHeaderChannels - static_cast<int>(a.run.headingsBeyond.size());
        if (more > 0) names += QStringLiteral(" et %1 autres").arg(more);
        a.report.warnings.append({0,
                                  QStringLiteral("le tableau compte %1 colonnes ; seules les %2 premières sont lues, "
                                                 "les suivantes ne sont pas envoyées : %3")
                                      .arg(a.run.headingCount)
                                      .arg(kHeaderChannels)
                                      .arg(names),
                                  true});
    }
    // Rows but nothing to send is not a table for Mesurane.
    acq.AcqFaite = acq.NbreVoies > 1 && acq.NbreData >= minRows && HasSentChannel(acq) && a.refusal.isEmpty();
    a.report.countsShown = true;
    a.report.lineCount = a.pane.count;
    // A negative rowsCounted means that the reader gave no count of its own; the number of rows
    // stored is used instead.
    a.report.rowCount = rowsCounted >= 0 ? rowsCounted : acq.NbreData;
}

// The truncation message is added even when the table is usable. The closing failure message is
// added only when AcqFaite is false.
void ReportEnd(Analysis& a, bool headerRead, int minRows)
{
    if (a.report.rowsTruncated)
        a.report.messages.append(
            {TruncationMessage(), QStringLiteral("pour un tableau entier, demander au plus %1 dates : un pas plus "
                                                 "grand, ou deux demandes l'une après l'autre")
                                      .arg(kRowCapacity)});
    if (a.acq.AcqFaite) return;
    // A table copied without its headings: its first row was taken for
    // them, so its values would be listed as columns and counted as a
    // table's. The reason alone is said.
    const bool table =
        a.report.layout == Layout::Tab || a.report.layout == Layout::Semicolon || a.report.layout == Layout::Comma;
    // The same IsDataRow test gives the reason in UnusableDetail; change the two together, or the
    // warnings could be cleared for another reason than the missing headings.
    if (headerRead && table && a.refusal.isEmpty() && IsDataRow(a.pane.at(0))) {
        a.report.warnings.clear();
        a.report.countsShown = false;
    }
    // A header reader that said why it found no header has said it all.
    const bool explained = !headerRead && !a.report.messages.isEmpty();
    // A refusal from the row reader comes first; the detail stays empty if the header reader has
    // already left a message; otherwise UnusableDetail works the reason out.
    a.report.messages.append({QStringLiteral("Impossible de récupérer les données"),
                              !a.refusal.isEmpty() ? a.refusal
                              : explained
                                  ? QString()
                                  : UnusableDetail(a, headerRead, a.pane.LineNumber(a.run.CurrentLine), minRows)});
}

}  // namespace

// Whatever acq holds when the error arrives, clearing AcqFaite keeps it from passing for a
// finished table. The error's line and column become the place where reading stopped.
AnalysisReport Stopped(Layout layout, const ConversionError& e, Acquisition& acq)
{
    acq.AcqFaite = false;
    AnalysisReport report;
    report.layout = layout;
    report.stopLine = e.Line();
    report.stopColumn = e.Column();
    report.messages.append({e.Message(), e.Detail()});
    return report;
}

// When the header reader returns false, ReadTable is skipped and nothing here sets AcqFaite. It
// must then already be false, or ReportEnd would return without saying why.
AnalysisReport ReadLayoutTable(Layout layout, HeaderReader header, const PaneLines& pane, Acquisition& acq,
                               const RegionalSettings& rs)
{
    AnalysisReport report;
    report.layout = layout;
    Analysis a{acq, AnalysisRun{}, pane, report};
    const bool headerRead = header(a);
    if (headerRead) ReadTable(a, {}, kLayoutMinRows, [&] { return ReadDataRows(acq, a.run, a.pane, rs); });
    ReportEnd(a, headerRead, kLayoutMinRows);
    return report;
}

// No header reader is tried, so headerRead is passed as false and ReportEnd writes the reason from
// the pane alone. It too needs AcqFaite to be false on entry.
AnalysisReport NoLayoutReport(const PaneLines& pane, Acquisition& acq)
{
    AnalysisReport report;
    Analysis a{acq, AnalysisRun{}, pane, report};
    ReportEnd(a, false, kLayoutMinRows);
    return report;
}

// The analysis's pane is two lines that stand for the headings and the
// units, numbered as the service's own heading line, as a table's header
// would be (its messages point there); the rows follow them.
AnalysisReport ReadServiceTable(ServiceTable& table, const PaneLines& source, Acquisition& acq,
                                const RegionalSettings& rs)
{
    AnalysisReport report;
    report.layout = table.layout;
    const ServiceTable::Carried carried = table.Carry(report.warnings);
    acq.Commentaire = table.commentaire;
    // An empty title leaves Titre as it was, whereas Commentaire is replaced even by an empty
    // text.
    if (!table.title.isEmpty()) acq.Titre = table.title;
    acq.HelioCentrique = table.heliocentric;
    acq.CentreKnown = true;
    TextLines header(QStringList{QStringLiteral("-"), QStringLiteral("-")});
    const std::vector<int> numbers(2, table.HeadingLine());
    Analysis a{acq, AnalysisRun{}, PaneLines(header, &numbers), report};
    a.run.dates = table.dates;
    a.run.rightAscensionInDegrees = table.rightAscensionInDegrees;
    a.run.julianCalendarBefore1582 = table.julianCalendarBefore1582;
    a.run.anyLengthRows = true;
    a.run.columnLabels = carried.labels;
    acq.ClearChannels();
    // Only the first kHeaderChannels columns get a channel; headingCount below keeps the full
    // number, from which ReadTable warns about the others.
    acq.NbreVoies = static_cast<int>(std::min<qsizetype>(carried.columns.size(), kHeaderChannels));
    for (int j = 0; j < acq.NbreVoies; ++j) {
        acq.Voie(j).Nom = carried.columns[j].heading;
        acq.Voie(j).Unite = carried.columns[j].unit;
    }
    a.run.headingLine = 0;
    a.run.headingCount = static_cast<int>(carried.columns.size());
    // At most ten of the columns left out are named; ReadTable gives the rest as a number.
    for (qsizetype j = kHeaderChannels; j < carried.columns.size() && j < kHeaderChannels + 10; ++j)
        a.run.headingsBeyond << carried.columns[j].heading;
    // Index of the first line after the two header lines, 0 and 1.
    a.run.CurrentLine = 2;
    for (const QString& note : table.notes)
        report.warnings.append({0, note, true});
    ReadTable(a, table.leftOut, kServiceMinRows, [&] {
        RowsRead rows = ReadServiceRows(acq, a.run, table, carried.places, rs);
        // The rows are cells, not lines of the pane, so the position is moved on by the number
        // stored: 30 rows take it from 2 to 32.
        a.run.CurrentLine += acq.NbreData;
        return rows;
    });
    // ReadTable counted the two header lines of the pane; the user is shown the line count of the
    // service's own text, so this has to follow it.
    report.lineCount = source.count;
    ReportEnd(a, true, kServiceMinRows);
    return report;
}

// Takes no acquisition, so the caller's AcqFaite stays as it was.
AnalysisReport Refused(Layout layout, const QString& why)
{
    AnalysisReport report;
    report.layout = layout;
    report.messages.append({QStringLiteral("Impossible de récupérer les données"), why});
    return report;
}

}  // namespace eph
