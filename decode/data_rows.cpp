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

}  // namespace

RowsRead ReadDataRows(Acquisition& acq, AnalysisRun& run, const PaneLines& pane, const RegionalSettings& rs)
{
    RowsRead result;
    acq.NbreData = 0;
    const int channels = static_cast<int>(acq.Channels().size());
    Reading readings[kChannelCount];
    Tvoie* channel[kChannelCount] = {};
    bool convertedAngle[kChannelCount] = {};
    // At most the lines left: room for them at once.
    const int expected = static_cast<int>(std::min<qsizetype>(pane.count - run.CurrentLine, kRowCapacity));
    for (int i = 0; i < channels; ++i) {
        channel[i] = &acq.Voie(i);
        readings[i] = ReadingOf(*channel[i], run);
        if (readings[i] != Reading::Skip) acq.Voie(i).Valeur.Reserve(expected);
        // A value passed on as it stands stays where the text holds it.
        if (readings[i] == Reading::AsIs && FastPaths()) acq.Voie(i).Valeur.KeepViewsOf(pane.lines.Text());
        if (readings[i] == Reading::DateTime || readings[i] == Reading::JulianDay)
            acq.VoieDateTexte.Valeur.Reserve(expected);
    }

    // The decoder builds its date texts itself, always as day/month/year.
    constexpr QChar kDateSeparator = u'/';

    // The rows are checked against the headings as the header line gave
    // them, before the table's capacity cut them.
    const int headings = run.headingCount > 0 ? run.headingCount : channels;
    const qsizetype lastTextLine = LastTextLine(pane);
    auto isRow = [&](qsizetype k) {
        const QStringView line = pane.at(k);
        return run.anyLengthRows ? !line.isEmpty() : IsDataRow(line);
    };
    int disagreeing = 0, firstDisagreeingLine = 0;
    qsizetype firstDisagreeingCount = 0;
    bool lastRowCut = false;
    qsizetype previousCount = 0;

    FieldList fields;
    const bool mayHoldNul = pane.lines.MayHoldNul();
    bool dateKnown = false;
    QString lastDateText, lastDateFormatted;
    // The row whose date text the next rows of the same day share.
    int lastDateRow = -1;
    auto writeDateText = [&](int r) {
        if (lastDateRow >= 0 && FastPaths())
            acq.VoieDateTexte.Valeur.Share(r, lastDateRow);
        else
            acq.VoieDateTexte.Valeur.Set(r, lastDateFormatted);
        lastDateRow = r;
    };
    double lastDate = 0;
    // The last clock text read in one pass, not yet copied into the run's
    // TimeText: a row whose t holds no "T" takes the time last read, as
    // the long way leaves it there.
    QStringView pendingTime;
    qsizetype clockLength = 0;
    // A time or right ascension field: the day's fraction, the seconds'
    // fraction left in the run.
    auto readClock = [&](QStringView field) {
        double clock = 0;
        if (FastPaths() && ReadPlainClock(field, clock, run.timeFraction, clockLength)) {
            pendingTime = field.first(clockLength);
        } else {
            pendingTime = {};
            NormaliseTimeInto(field, run.TimeText, run.timeFraction);
            clock = StrToClockTime(run.TimeText, rs);
        }
        return clock;
    };
    JulianDays julianDays;
    // The first row's whole seconds since 1899 and its seconds' fraction.
    long double originWhole = 0, originFraction = 0;
    FieldCountMismatch more, fewer;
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
        const int r = acq.NbreData;
        const int line = pane.LineNumber(run.CurrentLine);
        // The text's last line, short of fields: a copy that stopped in
        // the middle of a row. The complete rows are kept.
        if (run.CurrentLine == lastTextLine && r > 0 && fieldCount < headings && fieldCount < previousCount &&
            !run.anyLengthRows) {
            result.warnings.append({line, IncompleteLastRow(fieldCount, headings), false});
            lastRowCut = true;
            ++run.CurrentLine;
            break;
        }
        previousCount = fieldCount;
        if (fieldCount != headings && disagreeing++ == 0) {
            firstDisagreeingLine = line;
            firstDisagreeingCount = fieldCount;
        }
        if (fieldCount > headings) more.Add(line, fieldCount);
        if (fieldCount < headings) fewer.Add(line, fieldCount);
        // A row with a field for every channel, the usual one, needs no
        // check of each; a shorter row gives the list error where it runs out.
        const bool whole = FastPaths() && fields.count() >= channels;
        auto fieldAt = [&](int k) { return whole ? fields[k] : fields.at(k); };
        int i = 0;
        try {
            for (; i < channels; ++i) {
                Tvoie& v = *channel[i];
                switch (readings[i]) {
                case Reading::DateTime: {
                    const QStringView field = fieldAt(i);
                    const qsizetype dateLength = run.dateTextSource.size();
                    double clock = 0;
                    // The usual row: the date written as on the row before,
                    // then a plain clock time, read at once.
                    const bool sameDate =
                        FastPaths() && dateKnown && run.dateTextBuilt && field.size() > dateLength &&
                        field[dateLength] == u'T' && field.first(dateLength) == run.dateTextSource &&
                        ReadPlainClock(field.sliced(dateLength + 1), clock, run.timeFraction, clockLength);
                    if (sameDate) {
                        pendingTime = field.sliced(dateLength + 1, clockLength);
                    } else {
                        if (!pendingTime.isNull()) {
                            run.TimeText.resize(0);
                            run.TimeText.append(pendingTime);
                            pendingTime = {};
                        }
                        // A first date without "T" leaves no date to read: the
                        // message quotes the text itself rather than nothing.
                        if (run.DateText.isEmpty() && !field.contains(u'T')) throw ConversionError(DateMessage(field));
                        SplitDateTime(field, run);
                        // Rows come many to a day: the date of the previous row is
                        // reused, its text shared rather than written again.
                        if (!FastPaths() || !dateKnown || run.DateText != lastDateText) {
                            lastDate = StrToDate(run.DateText, DateOrder::DMY, kDateSeparator, rs);
                            lastDateFormatted = FormatDateTime(lastDate, rs, run.julianCalendarBefore1582);
                            // a copy of its own, so that the next row's date text
                            // keeps writing into its storage instead of detaching
                            lastDateText.resize(0);
                            lastDateText.append(run.DateText);
                            dateKnown = true;
                            lastDateRow = -1;
                        }
                        clock = StrToClockTime(run.TimeText, rs);
                    }
                    if (run.dates == DateForm::CalendarExact) {
                        // Whole days and whole seconds are exact, and are
                        // subtracted apart from the seconds' fractions: added
                        // to some 4e9 seconds since 1899, a fraction would
                        // keep only 2e-10 s, which rows a tenth of a second
                        // apart show from their ninth digit. Only the
                        // fractions and the last division round.
                        const long double wholeSeconds = static_cast<long double>(lastDate) * 86400.0L +
                                                         std::round(static_cast<long double>(clock) * 86400.0L);
                        if (r == 0) {
                            originWhole = wholeSeconds;
                            originFraction = run.timeFraction;
                        }
                        const long double seconds = (wholeSeconds - originWhole) + (run.timeFraction - originFraction);
                        writeDateText(r);
                        v.Valeur.Write(r, [&](std::u16string& out) { AppendFloatToStr(out, seconds / 86400.0L, rs); });
                        break;
                    }
                    double d = lastDate + clock;
                    // The seconds' fraction, added in extended precision; a
                    // time without one keeps every digit it had.
                    if (run.timeFraction != 0)
                        d = static_cast<double>(static_cast<long double>(d) + run.timeFraction / 86400.0L);
                    if (r == 0) run.TimeOrigin = d;
                    writeDateText(r);
                    v.Valeur.Write(r, [&](std::u16string& out) { AppendFloatToStr(out, d - run.TimeOrigin, rs); });
                    break;
                }
                case Reading::JulianDay: {
                    if (r == 0) julianDays.SetOrigin(fieldAt(i), rs);
                    double day = 0;
                    const long double since = julianDays.Since(fieldAt(i), rs, day);
                    v.Valeur.Write(r, [&](std::u16string& out) { AppendFloatToStr(out, since, rs); });
                    if (!FastPaths() || !dateKnown || day != lastDate) {
                        lastDate = day;
                        lastDateFormatted = FormatDateTime(day, rs, run.julianCalendarBefore1582);
                        dateKnown = true;
                        lastDateRow = -1;
                    }
                    writeDateText(r);
                    break;
                }
                case Reading::Utc: {
                    const double time = readClock(fieldAt(i));
                    v.Valeur.Write(r, [&](std::u16string& out) {
                        AppendFloatToStr(out, static_cast<long double>(time) + run.timeFraction / 86400.0L, rs);
                    });
                    break;
                }
                case Reading::Angle: {
                    bool converted = false;
                    v.Valeur.Write(r, [&](std::u16string& out) { converted = AppendReadAngle(out, fieldAt(i), rs); });
                    convertedAngle[i] = convertedAngle[i] || converted;
                    break;
                }
                case Reading::RightAscension: {
                    const double hours = readClock(fieldAt(i));
                    // The product and the sum are kept in extended precision
                    // up to the text.
                    v.Valeur.Write(r, [&](std::u16string& out) {
                        AppendFloatToStr(out, static_cast<long double>(hours) * 360.0L + run.timeFraction / 240.0L, rs);
                    });
                    break;
                }
                case Reading::AsIs:
                    v.Valeur.Set(r, fieldAt(i));
                    break;
                case Reading::Skip:
                    break;
                }
            }
        } catch (ConversionError& e) {
            e.SetPlace(line, i);
            e.SetDetail(RowErrorDetail(line, ColumnLabel(i, acq.Voie(i), run), readings[i], fieldCount,
                                       i >= fields.count(), e.Message()));
            throw;
        }
        if (r == 0) {
            // The rows of a table are much alike: each channel's text is
            // given room for them all at once, from the first row's values.
            // A converted number takes up to some 25 characters; room for
            // longer values (a stray long field) grows as they come. Values
            // passed on as they stand are views of the text: they need none.
            for (int c = 0; c < channels; ++c) {
                if (readings[c] == Reading::Skip || readings[c] == Reading::AsIs) continue;
                vecteur& values = channel[c]->Valeur;
                const qsizetype first = values[0].size();
                values.ReserveText(std::min<qsizetype>(std::max<qsizetype>(first, 25), 64) * expected);
            }
        }
        ++acq.NbreData;
        ++run.CurrentLine;
    }

    if (!pendingTime.isNull()) {
        run.TimeText.resize(0);
        run.TimeText.append(pendingTime);
    }

    // Angles read as degrees say so, whatever unit their heading gave
    // ("h", "h:m:s", "d:m:s"): right ascension always, the others when a
    // row was sexagesimal.
    if (acq.NbreData > 0) {
        for (int i = 0; i < channels; ++i) {
            if (readings[i] == Reading::RightAscension || (readings[i] == Reading::Angle && convertedAngle[i]))
                acq.Voie(i).Unite = QStringLiteral("°");
        }
    }
    more.Report(result.warnings, headings, true);
    fewer.Report(result.warnings, headings, false);

    // Most rows disagreeing with the headings is no odd row: the columns
    // are shifted, and sending them would send wrong data.
    if (disagreeing > 0 && disagreeing * 2 > acq.NbreData) {
        const QString where =
            run.headingLine >= 0 ? QStringLiteral("ligne %1 : ").arg(pane.LineNumber(run.headingLine)) : QString();
        QString why;
        if (!run.splitHeading.isEmpty())
            why = QStringLiteral("le titre « %1 » semble coupé en deux par un blanc").arg(run.splitHeading);
        else if (firstDisagreeingCount > headings)
            why = QStringLiteral("une valeur contient sans doute un blanc");
        else
            why = QStringLiteral("des valeurs manquent");
        result.refusal = QStringLiteral(
                             "%1%2 titres de colonnes, mais %3 lignes de données sur %4 ont un autre nombre de "
                             "champs (%5 à la ligne %6) : %7 ; les valeurs seraient envoyées dans d'autres "
                             "colonnes que les leurs. Vérifier le séparateur des colonnes, ou enregistrer le "
                             "tableau en séparant les colonnes par des tabulations ou des points-virgules")
                             .arg(where)
                             .arg(headings)
                             .arg(disagreeing)
                             .arg(acq.NbreData)
                             .arg(firstDisagreeingCount)
                             .arg(firstDisagreeingLine)
                             .arg(why);
    }

    // A last line that starts like a row but is too short to be one: the
    // copy stopped in its middle.
    if (!result.truncated && !lastRowCut && acq.NbreData > 0 && run.CurrentLine == lastTextLine && !run.anyLengthRows) {
        const QStringView cut = pane.at(run.CurrentLine);
        if (!cut.isEmpty() && cut[0].isDigit()) {
            result.warnings.append({pane.LineNumber(run.CurrentLine),
                                    IncompleteLastRow(CountFields(cut, run.Separator), headings), false});
        }
    }

    // Data rows further on, after a blank line or a stray line in the
    // middle of the table, were not read: say so.
    if (!result.truncated) {
        int unread = 0, first = 0;
        for (qsizetype k = run.CurrentLine; k < pane.count; ++k) {
            if (!isRow(k)) continue;
            if (unread++ == 0) first = pane.LineNumber(k);
        }
        if (unread > 0)
            result.warnings.append(
                {pane.LineNumber(run.CurrentLine),
                 QStringLiteral(
                     "la lecture du tableau s'arrête ici (ligne vide, ou qui ne commence pas par un "
                     "chiffre) : %1 lignes de données plus loin, à partir de la ligne %2, n'ont pas été lues")
                     .arg(unread)
                     .arg(first),
                 false});
    }
    return result;
}

}  // namespace eph
