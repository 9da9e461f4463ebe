#include "decode/data_rows.h"

#include "decode/field_splitter.h"
#include "decode/value_converters.h"
#include "decode/vocabulary.h"
#include "model/conversion_error.h"
#include "model/fast_paths.h"
#include "model/parsers.h"
#include "model/real_format.h"
#include "model/scan.h"
#include "model/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace eph {

bool IsDataRow(QStringView line) { return line.size() > 16 && line[0] >= u'0' && line[0] <= u'9'; }

namespace {

// How a channel's fields are read, decided once per table: the form the
// vocabulary gives its name, then what the table says of its dates and
// right ascension.
enum class Reading { DateTime, JulianDay, Utc, Angle, RightAscension, AsIs, Skip };

Reading ReadingOf(const Tvoie& v, const AnalysisRun& run)
{
    switch (FormOf(v.Nom)) {
    case ValueForm::Date:
        return run.dates == DateForm::JulianDay ? Reading::JulianDay : Reading::DateTime;
    case ValueForm::Time:
        return Reading::Utc;
    case ValueForm::Degrees:
        return Reading::Angle;
    case ValueForm::Hours:
        return run.rightAscensionInDegrees ? Reading::Angle : Reading::RightAscension;
    case ValueForm::Number:
        break;
    }
    return v.Utile ? Reading::AsIs : Reading::Skip;
}

// Column i as the user's text names it: its place and heading in the file
// for a rebuilt table, else its place and name in the table.
QString ColumnLabel(int i, const Tvoie& v, const AnalysisRun& run)
{
    if (i < run.columnLabels.size()) return run.columnLabels[i];
    return QStringLiteral("colonne %1 (%2)").arg(i + 1).arg(v.Nom);
}

// The detail of an error on row `line` (1-based), channel i.
QString RowErrorDetail(int line, const QString& column, Reading reading, qsizetype fieldCount, bool missing,
                       const QString& message)
{
    const QString where = QStringLiteral("ligne %1, %2 : ").arg(line).arg(column);
    if (missing) return QStringLiteral("ligne %1 : %2 champs, la %3 manque").arg(line).arg(fieldCount).arg(column);
    switch (reading) {
    case Reading::DateTime:
        return where + (message.endsWith(u"n'est pas une date correcte")
                            ? QStringLiteral("date attendue sous la forme 2024-12-25T00:00:00")
                            : QStringLiteral("heure attendue sous la forme 2024-12-25T06:00:00"));
    case Reading::JulianDay:
        return where + QStringLiteral("date attendue en jours juliens, sous la forme 2459740.5");
    case Reading::Utc:
        return where + QStringLiteral("heure attendue sous la forme 06:00:00");
    case Reading::RightAscension:
        return where + QStringLiteral("ascension droite attendue en heures, sous la forme 8:00:12");
    case Reading::Angle:
        return where + QStringLiteral("angle attendu en degrés, sous la forme 24°31'12\", 24:31:12 ou 24.52");
    default:
        return where + QStringLiteral("valeur illisible");
    }
}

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

// An angle written "d:m:s" ("-02:42:24", "+24:31:12.5"): every part read,
// the sign belonging to the whole value, the seconds' fraction kept. Any
// other text goes to AppendAngle (markers ° ' ", or decimal degrees). The
// degrees are appended to `out`; says whether the text was converted.
bool AppendReadAngle(std::u16string& out, QStringView text, const RegionalSettings& rs)
{
    // A number with no marker and no colon, the usual angle of a table,
    // goes as it stands (the search takes four characters: the colon twice).
    if (FastPaths() && !HasAnyOf(text.utf16(), text.size(), u':', u'°', u'\'', u':')) {
        out.append(text.utf16(), static_cast<size_t>(text.size()));
        return false;
    }
    if (FastPaths() && AppendMarkedAngle(out, text, rs)) return true;
    bool hasColon = false, marker = false;
    for (const QChar c : text) {
        hasColon = hasColon || c == u':';
        marker = marker || c == u'°' || c == u'\'';
    }
    if (!hasColon || marker) return AppendAngle(out, text, rs);
    QStringView parts[3] = {u"0", u"0", u"0"};
    qsizetype start = 0;
    for (int p = 0; p < 3; ++p) {
        const qsizetype colon = p < 2 ? IndexOf(text, u':', start) : -1;
        parts[p] = colon < 0 ? text.sliced(start) : text.sliced(start, colon - start);
        if (colon < 0) break;
        start = colon + 1;
    }
    AppendDegMinSec(out, parts[0], parts[1], parts[2], rs);
    return true;
}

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
    // Most rows disagreeing with the headings is no odd row: the columns
    // are shifted, and sending them would send wrong data. Why, or empty.
    QString Refusal(const AnalysisRun& run, const PaneLines& pane, int rows) const
    {
        if (disagreeing == 0 || disagreeing * 2 <= rows) return QString();
        const QString where =
            run.headingLine >= 0 ? QStringLiteral("ligne %1 : ").arg(pane.LineNumber(run.headingLine)) : QString();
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

// The decoder builds its date texts itself, always as day/month/year.
constexpr QChar kDateSeparator = u'/';

// One row's fields into the channels, row after row: what each channel's
// heading says to read (dates, times, angles, values as they stand), and
// what a row hands to the next (the date of the day, the last clock time).
class RowReader {
public:
    RowReader(Acquisition& acq, AnalysisRun& run, const PaneLines& pane, const RegionalSettings& rs);
    // Row acq.NbreData from the fields; a text that does not convert, or a
    // field missing, leaves with the line and the column in its detail.
    void Read(const FieldList& fields, qsizetype fieldCount, int line);
    // Once the rows are read: the run's time text as the last row left it,
    // and the unit of the angles read as degrees.
    void Finish();

private:
    Acquisition& m_acq;
    AnalysisRun& m_run;
    const RegionalSettings& m_rs;
    int m_channels = 0;
    int m_expected = 0;
    Reading m_readings[kChannelCount] = {};
    Tvoie* m_channel[kChannelCount] = {};
    bool m_convertedAngle[kChannelCount] = {};

    // The date of the last row read, in days since 1899, and its text.
    bool m_dateKnown = false;
    double m_lastDate = 0;
    QString m_lastDateText, m_lastDateFormatted;
    // The row whose date text the next rows of the same day share.
    int m_lastDateRow = -1;
    // The last clock text read in one pass, not yet copied into the run's
    // TimeText: a row whose t holds no "T" takes the time last read, as
    // the long way leaves it there.
    QStringView m_pendingTime;
    qsizetype m_clockLength = 0;
    JulianDays m_julianDays;
    // The first row's whole seconds since 1899 and its seconds' fraction.
    long double m_originWhole = 0, m_originFraction = 0;

    void ReadChannel(int i, QStringView field, int r);
    void ReadDateTime(Tvoie& v, QStringView field, int r);
    void ReadJulianDay(Tvoie& v, QStringView field, int r);
    // A time or right ascension field: the day's fraction, the seconds'
    // fraction left in the run.
    double ReadClock(QStringView field);
    void SettlePendingTime();
    void WriteDateText(int r);
    void ReserveFromFirstRow();
};

RowReader::RowReader(Acquisition& acq, AnalysisRun& run, const PaneLines& pane, const RegionalSettings& rs)
    : m_acq(acq), m_run(run), m_rs(rs), m_channels(static_cast<int>(acq.Channels().size()))
{
    // At most the lines left: room for them at once.
    m_expected = static_cast<int>(std::min<qsizetype>(pane.count - run.CurrentLine, kRowCapacity));
    for (int i = 0; i < m_channels; ++i) {
        m_channel[i] = &acq.Voie(i);
        m_readings[i] = ReadingOf(*m_channel[i], run);
        if (m_readings[i] != Reading::Skip) m_channel[i]->Valeur.Reserve(m_expected);
        // A value passed on as it stands stays where the text holds it.
        if (m_readings[i] == Reading::AsIs && FastPaths()) m_channel[i]->Valeur.KeepViewsOf(pane.lines.Text());
        if (m_readings[i] == Reading::DateTime || m_readings[i] == Reading::JulianDay)
            acq.VoieDateTexte.Valeur.Reserve(m_expected);
    }
}

void RowReader::Read(const FieldList& fields, qsizetype fieldCount, int line)
{
    const int r = m_acq.NbreData;
    // A row with a field for every channel, the usual one, needs no check
    // of each; a shorter row gives the list error where it runs out.
    const bool whole = FastPaths() && fields.count() >= m_channels;
    int i = 0;
    try {
        for (; i < m_channels; ++i)
            if (m_readings[i] != Reading::Skip) ReadChannel(i, whole ? fields[i] : fields.at(i), r);
    } catch (ConversionError& e) {
        e.SetPlace(line, i);
        e.SetDetail(RowErrorDetail(line, ColumnLabel(i, m_acq.Voie(i), m_run), m_readings[i], fieldCount,
                                   i >= fields.count(), e.Message()));
        throw;
    }
    if (r == 0) ReserveFromFirstRow();
}

void RowReader::ReadChannel(int i, QStringView field, int r)
{
    Tvoie& v = *m_channel[i];
    switch (m_readings[i]) {
    case Reading::DateTime:
        return ReadDateTime(v, field, r);
    case Reading::JulianDay:
        return ReadJulianDay(v, field, r);
    case Reading::Utc: {
        const double time = ReadClock(field);
        v.Valeur.Write(r, [&](std::u16string& out) {
            AppendFloatToStr(out, static_cast<long double>(time) + m_run.timeFraction / 86400.0L, m_rs);
        });
        return;
    }
    case Reading::Angle: {
        bool converted = false;
        v.Valeur.Write(r, [&](std::u16string& out) { converted = AppendReadAngle(out, field, m_rs); });
        m_convertedAngle[i] = m_convertedAngle[i] || converted;
        return;
    }
    case Reading::RightAscension: {
        const double hours = ReadClock(field);
        // The product and the sum are kept in extended precision up to
        // the text.
        v.Valeur.Write(r, [&](std::u16string& out) {
            AppendFloatToStr(out, static_cast<long double>(hours) * 360.0L + m_run.timeFraction / 240.0L, m_rs);
        });
        return;
    }
    case Reading::AsIs:
        return v.Valeur.Set(r, field);
    case Reading::Skip:
        return;
    }
}

void RowReader::ReadDateTime(Tvoie& v, QStringView field, int r)
{
    AnalysisRun& run = m_run;
    const qsizetype dateLength = run.dateTextSource.size();
    double clock = 0;
    // The usual row: the date written as on the row before, then a plain
    // clock time, read at once.
    const bool sameDate = FastPaths() && m_dateKnown && run.dateTextBuilt && field.size() > dateLength &&
                          field[dateLength] == u'T' && field.first(dateLength) == run.dateTextSource &&
                          ReadPlainClock(field.sliced(dateLength + 1), clock, run.timeFraction, m_clockLength);
    if (sameDate) {
        m_pendingTime = field.sliced(dateLength + 1, m_clockLength);
    } else {
        SettlePendingTime();
        // A first date without "T" leaves no date to read: the message
        // quotes the text itself rather than nothing.
        if (run.DateText.isEmpty() && !field.contains(u'T')) throw ConversionError(DateMessage(field));
        SplitDateTime(field, run);
        // Rows come many to a day: the date of the previous row is reused,
        // its text shared rather than written again.
        if (!FastPaths() || !m_dateKnown || run.DateText != m_lastDateText) {
            m_lastDate = StrToDate(run.DateText, DateOrder::DMY, kDateSeparator, m_rs);
            m_lastDateFormatted = FormatDateTime(m_lastDate, m_rs, run.julianCalendarBefore1582);
            // a copy of its own, so that the next row's date text keeps
            // writing into its storage instead of detaching
            m_lastDateText.resize(0);
            m_lastDateText.append(run.DateText);
            m_dateKnown = true;
            m_lastDateRow = -1;
        }
        clock = StrToClockTime(run.TimeText, m_rs);
    }
    if (run.dates == DateForm::CalendarExact) {
        // Whole days and whole seconds are exact, and are subtracted apart
        // from the seconds' fractions: added to some 4e9 seconds since
        // 1899, a fraction would keep only 2e-10 s, which rows a tenth of a
        // second apart show from their ninth digit. Only the fractions and
        // the last division round.
        const long double wholeSeconds =
            static_cast<long double>(m_lastDate) * 86400.0L + std::round(static_cast<long double>(clock) * 86400.0L);
        if (r == 0) {
            m_originWhole = wholeSeconds;
            m_originFraction = run.timeFraction;
        }
        const long double seconds = (wholeSeconds - m_originWhole) + (run.timeFraction - m_originFraction);
        WriteDateText(r);
        v.Valeur.Write(r, [&](std::u16string& out) { AppendFloatToStr(out, seconds / 86400.0L, m_rs); });
        return;
    }
    double d = m_lastDate + clock;
    // The seconds' fraction, added in extended precision; a time without
    // one keeps every digit it had.
    if (run.timeFraction != 0) d = static_cast<double>(static_cast<long double>(d) + run.timeFraction / 86400.0L);
    if (r == 0) run.TimeOrigin = d;
    WriteDateText(r);
    v.Valeur.Write(r, [&](std::u16string& out) { AppendFloatToStr(out, d - run.TimeOrigin, m_rs); });
}

void RowReader::ReadJulianDay(Tvoie& v, QStringView field, int r)
{
    if (r == 0) m_julianDays.SetOrigin(field, m_rs);
    double day = 0;
    const long double since = m_julianDays.Since(field, m_rs, day);
    v.Valeur.Write(r, [&](std::u16string& out) { AppendFloatToStr(out, since, m_rs); });
    if (!FastPaths() || !m_dateKnown || day != m_lastDate) {
        m_lastDate = day;
        m_lastDateFormatted = FormatDateTime(day, m_rs, m_run.julianCalendarBefore1582);
        m_dateKnown = true;
        m_lastDateRow = -1;
    }
    WriteDateText(r);
}

double RowReader::ReadClock(QStringView field)
{
    double clock = 0;
    if (FastPaths() && ReadPlainClock(field, clock, m_run.timeFraction, m_clockLength)) {
        m_pendingTime = field.first(m_clockLength);
    } else {
        m_pendingTime = {};
        NormaliseTimeInto(field, m_run.TimeText, m_run.timeFraction);
        clock = StrToClockTime(m_run.TimeText, m_rs);
    }
    return clock;
}

void RowReader::SettlePendingTime()
{
    if (m_pendingTime.isNull()) return;
    m_run.TimeText.resize(0);
    m_run.TimeText.append(m_pendingTime);
    m_pendingTime = {};
}

void RowReader::WriteDateText(int r)
{
    if (m_lastDateRow >= 0 && FastPaths())
        m_acq.VoieDateTexte.Valeur.Share(r, m_lastDateRow);
    else
        m_acq.VoieDateTexte.Valeur.Set(r, m_lastDateFormatted);
    m_lastDateRow = r;
}

void RowReader::ReserveFromFirstRow()
{
    // The rows of a table are much alike: each channel's text is given room
    // for them all at once, from the first row's values. A converted number
    // takes up to some 25 characters; room for longer values (a stray long
    // field) grows as they come. Values passed on as they stand are views
    // of the text: they need none.
    for (int c = 0; c < m_channels; ++c) {
        if (m_readings[c] == Reading::Skip || m_readings[c] == Reading::AsIs) continue;
        vecteur& values = m_channel[c]->Valeur;
        const qsizetype first = values[0].size();
        values.ReserveText(std::min<qsizetype>(std::max<qsizetype>(first, 25), 64) * m_expected);
    }
}

void RowReader::Finish()
{
    SettlePendingTime();
    // Angles read as degrees say so, whatever unit their heading gave
    // ("h", "h:m:s", "d:m:s"): right ascension always, the others when a
    // row was sexagesimal.
    if (m_acq.NbreData == 0) return;
    for (int i = 0; i < m_channels; ++i) {
        if (m_readings[i] == Reading::RightAscension || (m_readings[i] == Reading::Angle && m_convertedAngle[i]))
            m_acq.Voie(i).Unite = QStringLiteral("°");
    }
}

// Data rows further on, after a blank line or a stray line in the middle
// of the table, that were not read: a warning, when there are.
void ReportUnreadRows(const PaneLines& pane, const AnalysisRun& run, const std::function<bool(qsizetype)>& isRow,
                      QList<AnalysisWarning>& warnings)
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
    RowReader reader(acq, run, pane, rs);
    // The rows are checked against the headings as the header line gave
    // them, before the table's capacity cut them.
    FieldChecks checks;
    checks.headings = run.headingCount > 0 ? run.headingCount : static_cast<int>(acq.Channels().size());
    const int headings = checks.headings;
    const qsizetype lastTextLine = LastTextLine(pane);
    const std::function<bool(qsizetype)> isRow = [&](qsizetype k) {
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
    checks.more.Report(result.warnings, headings, true);
    checks.fewer.Report(result.warnings, headings, false);
    result.refusal = checks.Refusal(run, pane, acq.NbreData);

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

}  // namespace eph
