#include "decode/analyse.h"

#include "decode/data_rows.h"
#include "decode/header_readers.h"
#include "decode/repairs.h"
#include "decode/service_readers.h"
#include "decode/vocabulary.h"
#include "model/conversion_error.h"
#include "model/text_helpers.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace eph {

QString AnalysisReport::LineCountText() const { return QString::number(lineCount) + QStringLiteral(" lignes"); }
QString AnalysisReport::RowCountText() const { return QString::number(rowCount) + QStringLiteral(" données"); }

namespace {

// The layouts, tried in this order on line 0; the first whose test holds
// decides, and its reader reads the header.
struct LayoutRule {
    Layout layout;
    bool (*applies)(const PaneLines& pane);
    HeaderReader read;
};

const LayoutRule kLayouts[] = {
    {Layout::Tab, [](const PaneLines& p) { return p.at(0).contains(u'\t'); }, ReadTabHeader},
    {Layout::Semicolon, [](const PaneLines& p) { return p.at(0).contains(u';'); }, ReadSemicolonHeader},
    {Layout::Comma, [](const PaneLines& p) { return p.at(0).contains(u','); }, ReadCommaHeader},
    {Layout::ImccePage, [](const PaneLines& p) { return p.at(0).contains(u' ') && IsImccePage(p); },
     ReadImccePageHeader},
    {Layout::ImcceText, [](const PaneLines& p) { return p.at(0).contains(u' '); }, ReadImcceTextHeader},
};

QString TruncationMessage()
{
    return QStringLiteral("Le tableau compte plus de %1 lignes de données : seules les %1 premières ont été lues.")
        .arg(kRowCapacity);
}

}  // namespace

namespace {

bool HasSentChannel(const Acquisition& acq)
{
    const auto channels = acq.Channels();
    return std::any_of(channels.begin(), channels.end(), [](const Tvoie& v) { return v.Utile; });
}

QStringList Headings(const Acquisition& acq)
{
    QStringList names;
    for (const Tvoie& v : acq.Channels())
        names << v.Nom;
    return names;
}

// Why the text gave no usable table, in one plain line.
QString UnusableDetail(const Analysis& a, bool headerRead, int stopLine, int minRows)
{
    const Acquisition& acq = a.acq;
    if (a.pane.count < 2)
        return QStringLiteral(
                   "le texte compte %1 ligne : copier toute la page de résultats (Ctrl+A puis Ctrl+C), "
                   "ou le tableau depuis sa ligne d'en-tête")
            .arg(a.pane.count);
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
    if (table && IsDataRow(a.pane.at(0)))
        return QStringLiteral(
            "la ligne 1 est une ligne de données : les lignes des titres et des unités manquent. Copier le "
            "tableau à partir de sa ligne « Date » (ou toute la page de résultats, Ctrl+A puis Ctrl+C)");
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
    return QStringLiteral("aucune colonne reconnue parmi : %1").arg(Headings(acq).join(QStringLiteral(", ")));
}

}  // namespace

QString AnalysisMessage::Full() const { return detail.isEmpty() ? text : text + u'\n' + detail; }

QString AnalysisWarning::Text() const { return line > 0 ? QStringLiteral("ligne %1 : %2").arg(line).arg(text) : text; }

qsizetype AnalysisReport::WarningCount() const
{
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
    const QStringList unknown = leftOut + IdentifyColumns(acq);
    RowsRead rows = readRows();
    a.report.rowsTruncated = rows.truncated;
    a.report.warnings += rows.warnings;
    a.refusal = rows.refusal;
    if (!unknown.isEmpty()) {
        // A header holds at most 24 columns; a service's file may name
        // eighty (Horizons' "all quantities"): the first ten then say enough.
        QString names = unknown.join(QStringLiteral(", "));
        if (unknown.size() > kHeaderChannels)
            names =
                unknown.first(10).join(QStringLiteral(", ")) + QStringLiteral(" et %1 autres").arg(unknown.size() - 10);
        a.report.warnings.append({0, QStringLiteral("colonnes non reconnues, non envoyées : ") + names, true});
    }
    if (a.run.headingCount > kHeaderChannels) {
        // Past the table's width nothing is read: say which columns.
        QString names = a.run.headingsBeyond.join(QStringLiteral(", "));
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
    a.report.rowCount = acq.NbreData;
}

void ReportEnd(Analysis& a, bool headerRead, int minRows)
{
    if (a.report.rowsTruncated) a.report.messages.append({TruncationMessage(), QString()});
    if (a.acq.AcqFaite) return;
    // A header reader that said why it found no header has said it all.
    const bool explained = !headerRead && !a.report.messages.isEmpty();
    a.report.messages.append({QStringLiteral("Impossible de récupérer les données"),
                              !a.refusal.isEmpty() ? a.refusal
                              : explained
                                  ? QString()
                                  : UnusableDetail(a, headerRead, a.pane.LineNumber(a.run.CurrentLine), minRows)});
}

// A text that does not convert, or an index outside the table, stops the
// reading where it stands: the user is told that error alone, without the
// counts and warnings of a table read halfway, and the table is not sent.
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

// The four layouts, the first whose test holds on line 0.
AnalysisReport ReadLayouts(TextLines& lines, const std::vector<int>* numbers, Acquisition& acq,
                           const RegionalSettings& rs)
{
    AnalysisReport report;
    Analysis a{acq, AnalysisRun{}, PaneLines(lines, numbers), report};
    try {
        bool headerRead = false;
        if (a.pane.count >= 2) {
            RepairAccents(lines);
            for (const LayoutRule& rule : kLayouts) {
                if (!rule.applies(a.pane)) continue;
                report.layout = rule.layout;
                headerRead = rule.read(a);
                if (headerRead) ReadTable(a, {}, kLayoutMinRows, [&] { return ReadDataRows(acq, a.run, a.pane, rs); });
                break;
            }
        }
        ReportEnd(a, headerRead, kLayoutMinRows);
    } catch (const ConversionError& e) {
        return Stopped(report.layout, e, acq);
    }
    return report;
}

// A service's table: its columns as a header, then its rows' cells. The
// analysis's pane is two lines that stand for the headings and the units,
// numbered as the service's own heading line, as a table's header would be
// (its messages point there); the rows follow them.
AnalysisReport ReadServiceTable(ServiceTable& table, const PaneLines& source, Acquisition& acq,
                                const RegionalSettings& rs)
{
    AnalysisReport report;
    report.layout = table.layout;
    const ServiceTable::Carried carried = table.Carry(report.warnings);
    acq.Commentaire = table.commentaire;
    acq.HelioCentrique = table.heliocentric;
    TextLines header(QStringList{QStringLiteral("-"), QStringLiteral("-")});
    const std::vector<int> numbers(2, table.HeadingLine());
    Analysis a{acq, AnalysisRun{}, PaneLines(header, &numbers), report};
    a.run.dates = table.dates;
    a.run.rightAscensionInDegrees = table.rightAscensionInDegrees;
    a.run.julianCalendarBefore1582 = table.julianCalendarBefore1582;
    a.run.anyLengthRows = true;
    a.run.columnLabels = carried.labels;
    acq.ClearChannels();
    acq.NbreVoies = static_cast<int>(std::min<qsizetype>(carried.columns.size(), kHeaderChannels));
    for (int j = 0; j < acq.NbreVoies; ++j) {
        acq.Voie(j).Nom = carried.columns[j].heading;
        acq.Voie(j).Unite = carried.columns[j].unit;
    }
    a.run.headingLine = 0;
    a.run.headingCount = static_cast<int>(carried.columns.size());
    for (qsizetype j = kHeaderChannels; j < carried.columns.size() && j < kHeaderChannels + 10; ++j)
        a.run.headingsBeyond << carried.columns[j].heading;
    a.run.CurrentLine = 2;
    try {
        for (const QString& note : table.notes)
            report.warnings.append({0, note, true});
        ReadTable(a, table.leftOut, kServiceMinRows, [&] {
            RowsRead rows = ReadServiceRows(acq, a.run, table, carried.places, rs);
            a.run.CurrentLine += acq.NbreData;
            return rows;
        });
        report.lineCount = source.count;
        ReportEnd(a, true, kServiceMinRows);
    } catch (const ConversionError& e) {
        return Stopped(table.layout, e, acq);
    }
    return report;
}

// Whether the reading of a mended copy stopped further on than that of the
// user's own text: the mend then met what stopped the user's text (a date
// a spreadsheet rewrote), and what stopped the copy is what is left wrong.
bool StoppedFurther(const AnalysisReport& mended, const AnalysisReport& own)
{
    if (mended.stopLine == 0 || own.stopLine == 0) return false;
    return mended.stopLine > own.stopLine || (mended.stopLine == own.stopLine && mended.stopColumn > own.stopColumn);
}

// The readers of the services' files, then the slips of a copy; nothing
// when none of them reads the text, and the acquisition is then as the
// layouts left it. A mended copy that stops further on than `own`, the
// layouts' report on the user's text, says what stopped it.
std::optional<AnalysisReport> ReadOtherForms(TextLines& lines, Acquisition& acq, const RegionalSettings& rs,
                                             const AnalysisReport& own)
{
    const PaneLines pane(lines);
    for (auto reader : {ReadMiriadeVoTable, ReadMiriadeText, ReadHorizons}) {
        ServiceRead read = reader(pane);
        if (read.outcome == ServiceRead::Outcome::NotRecognised) continue;
        acq.ResetForAnalysis();
        if (read.outcome == ServiceRead::Outcome::Refused) {
            AnalysisReport report;
            report.layout = read.table.layout;
            report.messages.append({QStringLiteral("Impossible de récupérer les données"), read.refusal});
            return report;
        }
        return ReadServiceTable(read.table, pane, acq, rs);
    }
    // A mended copy counts only when it reads: a mend is a guess, and a
    // guess that fails must not hide what the user's own text gave. So it
    // is read into a table of its own, which replaces the user's only when
    // it is usable.
    if (std::optional<MendedText> mended = MendCopySlips(pane, rs)) {
        if (!mended->refusal.isEmpty()) {
            AnalysisReport report;
            report.messages.append({QStringLiteral("Impossible de récupérer les données"), mended->refusal});
            return report;
        }
        auto guess = std::make_unique<Acquisition>();
        guess->ResetForAnalysis();
        guess->DonneesSauvees = acq.DonneesSauvees;
        AnalysisReport report = ReadLayouts(mended->lines, &mended->numbers, *guess, rs);
        if (guess->AcqFaite || StoppedFurther(report, own)) {
            if (guess->AcqFaite) acq = std::move(*guess);
            report.lineCount = pane.count;
            for (qsizetype i = mended->notes.size() - 1; i >= 0; --i)
                report.warnings.prepend({0, mended->notes[i], true});
            return report;
        }
    }
    return std::nullopt;
}

// Whether the text is the source of a web page: its first line that is
// not blank opens with "<!DOCTYPE html" or "<html".
bool IsWebPageSource(const TextLines& lines)
{
    for (qsizetype k = 0; k < lines.size(); ++k) {
        QStringView line = Trim(lines[k]);
        if (line.startsWith(u'\uFEFF')) line = Trim(line.sliced(1));
        if (line.isEmpty()) continue;
        return line.startsWith(u"<!DOCTYPE html", Qt::CaseInsensitive) ||
               line.startsWith(u"<html", Qt::CaseInsensitive);
    }
    return false;
}

AnalysisReport Analyse(TextLines& lines, Acquisition& acq, const RegionalSettings& rs)
{
    acq.ResetForAnalysis();
    // The four layouts' own failure is kept for when no other reader takes
    // the text either: then it is what the user is told, as always.
    AnalysisReport report = ReadLayouts(lines, nullptr, acq, rs);
    if (acq.AcqFaite) return report;
    if (std::optional<AnalysisReport> other = ReadOtherForms(lines, acq, rs, report)) return *other;
    if (IsWebPageSource(lines)) {
        // A results page saved by the browser as a web page holds its tags,
        // not the text the user saw: the layouts' own reasons would only
        // puzzle.
        report.messages = {{QStringLiteral("Impossible de récupérer les données"),
                            QStringLiteral("ce texte est la source d'une page web (HTML), avec ses balises, et non le "
                                           "texte affiché : ouvrir la page dans le navigateur, tout sélectionner "
                                           "(Ctrl+A) et copier (Ctrl+C), puis cliquer sur « Coller » ; ou "
                                           "l'enregistrer au format texte")}};
    }
    return report;
}

}  // namespace

AnalysisReport AnalyseMemo(QStringList& lines, Acquisition& acq, const RegionalSettings& rs)
{
    TextLines text(lines);
    AnalysisReport report = AnalyseMemo(text, acq, rs);
    if (text.Revision() != 0) lines = text.ToStringList();
    return report;
}

AnalysisReport AnalyseMemo(TextLines& lines, Acquisition& acq, const RegionalSettings& rs)
{
    AnalysisReport report;
    try {
        report = Analyse(lines, acq, rs);
    } catch (const ConversionError& e) {
        // A service's reader that stops on a text it cannot convert.
        report = Stopped(Layout::None, e, acq);
    }
    report.usable = acq.AcqFaite;
    return report;
}

}  // namespace eph
