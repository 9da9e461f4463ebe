#include "decode/data_rows.h"

#include "decode/field_splitter.h"
#include "decode/row_reader.h"
#include "model/text_helpers.h"

#include <algorithm>

namespace eph {

bool IsDataRow(QStringView line) { return line.size() > 16 && line[0] >= u'0' && line[0] <= u'9'; }

namespace {

// Rows whose field count differs from the header's: the first one, and
// how many more.
struct FieldCountMismatch {
    int firstLine = 0;
    qsizetype firstCount = 0;
    int rows = 0;
    void Add(int line, qsizetype count)
    {
        if (rows++ == 0) {
            firstLine = line;
            firstCount = count;
        }
    }
    void Report(QList<AnalysisWarning>& warnings, int columns, bool more) const
    {
        if (rows == 0) return;
        QString text = QStringLiteral("%1 champs pour %2 colonnes").arg(firstCount).arg(columns);
        if (rows > 1) text += QStringLiteral(" (et %1 autres lignes de données dans ce cas)").arg(rows - 1);
        text += more ? QStringLiteral(" : une valeur contient sans doute un blanc, qui décale les colonnes suivantes")
                     : QStringLiteral(" : des valeurs manquent, les colonnes suivantes sont décalées");
        warnings.append({firstLine, text, false});
    }
};

// The index of the last line of the text that is not blank, -1 if none.
qsizetype LastTextLine(const PaneLines& pane)
{
    for (qsizetype k = pane.count - 1; k >= 0; --k)
        if (!Trim(pane.at(k)).isEmpty()) return k;
    return -1;
}

QString IncompleteLastRow(qsizetype fields, int headings)
{
    return QStringLiteral(
               "la dernière ligne du texte est incomplète (%1 champs pour %2 colonnes), sans doute coupée à la "
               "copie : elle n'a pas été lue ; copier de nouveau le tableau jusqu'à sa fin")
        .arg(fields)
        .arg(headings);
}

// The rows checked against the headings: how many have another number of
// fields, the first of them, and those with more or fewer.
struct FieldChecks {
    // Against the headings as the header line gave them, before the
    // table's capacity cut them.
    FieldChecks(const AnalysisRun& run, const Acquisition& acq)
        : headings(run.headingCount > 0 ? run.headingCount : static_cast<int>(acq.Channels().size()))
    {
    }
    int headings = 0;
    int disagreeing = 0, firstLine = 0;
    qsizetype firstCount = 0;
    FieldCountMismatch more, fewer;

    void Add(int line, qsizetype count)
    {
        if (count != headings && disagreeing++ == 0) {
            firstLine = line;
            firstCount = count;
        }
        if (count > headings) more.Add(line, count);
        if (count < headings) fewer.Add(line, count);
    }
    // The warnings of rows with more or fewer fields, and the refusal of a
    // table whose rows mostly disagree with the headings.
    void Report(RowsRead& result, const AnalysisRun& run, int headingLine, int rows) const
    {
        more.Report(result.warnings, headings, true);
        fewer.Report(result.warnings, headings, false);
        result.refusal = Refusal(run, headingLine, rows);
    }
    // Most rows disagreeing with the headings is no odd row: the columns
    // are shifted, and sending them would send wrong data. Why, or empty.
    // `headingLine` is the 1-based line of the headings, 0 when unknown.
    QString Refusal(const AnalysisRun& run, int headingLine, int rows) const
    {
        if (disagreeing == 0 || disagreeing * 2 <= rows) return QString();
        const QString where = headingLine > 0 ? QStringLiteral("ligne %1 : ").arg(headingLine) : QString();
        QString why;
        if (!run.splitHeading.isEmpty())
            why = QStringLiteral("le titre « %1 » semble coupé en deux par un blanc").arg(run.splitHeading);
        else if (firstCount > headings)
            why = QStringLiteral("une valeur contient sans doute un blanc");
        else
            why = QStringLiteral("des valeurs manquent");
        return QStringLiteral(
                   "%1%2 titres de colonnes, mais %3 lignes de données sur %4 ont un autre nombre de "
                   "champs (%5 à la ligne %6) : %7 ; les valeurs seraient envoyées dans d'autres "
                   "colonnes que les leurs. Vérifier le séparateur des colonnes, ou enregistrer le "
                   "tableau en séparant les colonnes par des tabulations ou des points-virgules")
            .arg(where)
            .arg(headings)
            .arg(disagreeing)
            .arg(rows)
            .arg(firstCount)
            .arg(firstLine)
            .arg(why);
    }
};

// Data rows further on, after a blank line or a stray line in the middle
// of the table, that were not read: a warning, when there are.
template <class IsRow>
void ReportUnreadRows(const PaneLines& pane, const AnalysisRun& run, IsRow&& isRow, QList<AnalysisWarning>& warnings)
{
    int unread = 0, first = 0;
    for (qsizetype k = run.CurrentLine; k < pane.count; ++k) {
        if (!isRow(k)) continue;
        if (unread++ == 0) first = pane.LineNumber(k);
    }
    if (unread == 0) return;
    warnings.append({pane.LineNumber(run.CurrentLine),
                     QStringLiteral("la lecture du tableau s'arrête ici (ligne vide, ou qui ne commence pas par un "
                                    "chiffre) : %1 lignes de données plus loin, à partir de la ligne %2, n'ont pas "
                                    "été lues")
                         .arg(unread)
                         .arg(first),
                     false});
}

}  // namespace

RowsRead ReadDataRows(Acquisition& acq, AnalysisRun& run, const PaneLines& pane, const RegionalSettings& rs)
{
    RowsRead result;
    acq.NbreData = 0;
    RowReader reader(acq, run, pane.count - run.CurrentLine, pane.lines.Text(), rs);
    FieldChecks checks(run, acq);
    const int headings = checks.headings;
    const qsizetype lastTextLine = LastTextLine(pane);
    auto isRow = [&](qsizetype k) {
        const QStringView line = pane.at(k);
        return run.anyLengthRows ? !line.isEmpty() : IsDataRow(line);
    };
    bool lastRowCut = false;
    qsizetype previousCount = 0;
    FieldList fields;
    const bool mayHoldNul = pane.lines.MayHoldNul();
    while (run.CurrentLine < pane.count && isRow(run.CurrentLine)) {
        if (acq.NbreData >= kRowCapacity) {
            result.truncated = true;
            break;
        }
        SplitLine(pane.at(run.CurrentLine), run.Separator, fields, kFieldLimit, mayHoldNul);
        // Only the fields of the table's width are kept, but the row is
        // checked with all of them: a value holding a blank in a wide
        // table shifts the columns just as in a narrow one.
        const qsizetype fieldCount = FieldCount(fields, kFieldLimit, run.Separator);
        const int line = pane.LineNumber(run.CurrentLine);
        // The text's last line, short of fields: a copy that stopped in
        // the middle of a row. The complete rows are kept.
        if (run.CurrentLine == lastTextLine && acq.NbreData > 0 && fieldCount < headings &&
            fieldCount < previousCount && !run.anyLengthRows) {
            result.warnings.append({line, IncompleteLastRow(fieldCount, headings), false});
            lastRowCut = true;
            ++run.CurrentLine;
            break;
        }
        previousCount = fieldCount;
        checks.Add(line, fieldCount);
        reader.Read(fields, fieldCount, line);
        ++acq.NbreData;
        ++run.CurrentLine;
    }
    reader.Finish();
    checks.Report(result, run, run.headingLine >= 0 ? pane.LineNumber(run.headingLine) : 0, acq.NbreData);

    // A last line that starts like a row but is too short to be one: the
    // copy stopped in its middle.
    if (!result.truncated && !lastRowCut && acq.NbreData > 0 && run.CurrentLine == lastTextLine && !run.anyLengthRows) {
        const QStringView cut = pane.at(run.CurrentLine);
        if (!cut.isEmpty() && cut[0].isDigit())
            result.warnings.append({pane.LineNumber(run.CurrentLine),
                                    IncompleteLastRow(CountFields(cut, run.Separator), headings), false});
    }
    if (!result.truncated) ReportUnreadRows(pane, run, isRow, result.warnings);
    return result;
}

RowsRead ReadServiceRows(Acquisition& acq, AnalysisRun& run, ServiceTable& table, const std::vector<qsizetype>& places,
                         const RegionalSettings& rs)
{
    RowsRead result;
    acq.NbreData = 0;
    RowReader reader(acq, run, table.RowCount(), table.Values(), rs);
    FieldChecks checks(run, acq);
    CellList cells;
    for (qsizetype r = 0; r < table.RowCount(); ++r) {
        if (acq.NbreData >= kRowCapacity) {
            result.truncated = true;
            break;
        }
        table.RowCells(r, places, cells.cells);
        const int line = table.RowLine(r);
        checks.Add(line, cells.count());
        reader.Read(cells, cells.count(), line);
        ++acq.NbreData;
    }
    reader.Finish();
    checks.Report(result, run, table.HeadingLine(), acq.NbreData);
    return result;
}

}  // namespace eph
