#include "decode/data_rows.h"

#include "decode/field_splitter.h"
#include "decode/value_converters.h"
#include "model/conversion_error.h"
#include "model/parsers.h"
#include "model/real_format.h"

#include <cmath>

namespace eph {

bool IsDataRow(QStringView line) { return line.size() > 16 && line[0] >= u'0' && line[0] <= u'9'; }

namespace {

// How a channel's fields are read, decided once per table from its name.
enum class Reading { DateTime, JulianDay, Utc, Angle, RightAscension, AsIs, Skip };

Reading ReadingOf(const Tvoie& v, const AnalysisRun& run)
{
    if (v.Nom == u"t") return run.Dates == DateForm::JulianDay ? Reading::JulianDay : Reading::DateTime;
    if (v.Nom == u"UTC") return Reading::Utc;
    if (v.Nom == u"λ" || v.Nom == u"β" || v.Nom == u"δ") return Reading::Angle;
    if (v.Nom == u"α") return run.RightAscensionInDegrees ? Reading::Angle : Reading::RightAscension;
    return v.Utile ? Reading::AsIs : Reading::Skip;
}

// The detail of an error on row `line` (1-based), channel i.
QString RowErrorDetail(int line, int i, const Tvoie& v, Reading reading, qsizetype fieldCount, const QString& message)
{
    const QString where = QStringLiteral("ligne %1, colonne %2 (%3) : ").arg(line).arg(i + 1).arg(v.Nom);
    if (i >= fieldCount)
        return QStringLiteral("ligne %1 : %2 champs, la colonne %3 (%4) manque")
            .arg(line)
            .arg(fieldCount)
            .arg(i + 1)
            .arg(v.Nom);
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
        return where + QStringLiteral("angle attendu en degrés, sous la forme 24°31'12\" ou 24.52");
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

}  // namespace

RowsRead ReadDataRows(Acquisition& acq, AnalysisRun& run, const PaneLines& pane, const RegionalSettings& rs)
{
    RowsRead result;
    acq.NbreData = 0;
    const int channels = std::min<int>(acq.NbreVoies, kChannelCount);
    Reading readings[kChannelCount];
    bool convertedAngle[kChannelCount] = {};
    for (int i = 0; i < channels; ++i)
        readings[i] = ReadingOf(acq.Voie(i), run);

    // The decoder builds its date texts itself, always as day/month/year.
    constexpr QChar kDateSeparator = u'/';

    FieldList fields;
    bool dateKnown = false;
    QString lastDateText, lastDateFormatted;
    double lastDate = 0;
    JulianDays julianDays;
    long double originSeconds = 0;
    FieldCountMismatch more, fewer;
    while (run.CurrentLine < pane.count && IsDataRow(pane.at(run.CurrentLine))) {
        if (acq.NbreData >= kRowCapacity) {
            result.truncated = true;
            break;
        }
        SplitLine(pane.at(run.CurrentLine), run.Separator, fields, kFieldLimit);
        const int r = acq.NbreData;
        const int line = pane.LineNumber(run.CurrentLine);
        if (fields.count() > channels) more.Add(line, fields.count());
        if (fields.count() < channels) fewer.Add(line, fields.count());
        int i = 0;
        try {
            for (; i < channels; ++i) {
                Tvoie& v = acq.Voies[static_cast<size_t>(i)];
                switch (readings[i]) {
                case Reading::DateTime: {
                    SplitDateTime(fields.at(i), run);
                    // Rows come many to a day: the date of the previous row is
                    // reused, its text shared rather than written again.
                    if (!dateKnown || run.DateText != lastDateText) {
                        lastDate = StrToDate(run.DateText, DateOrder::DMY, kDateSeparator, rs);
                        lastDateFormatted = FormatDateTime(lastDate, rs);
                        // a copy of its own, so that the next row's date text
                        // keeps writing into its storage instead of detaching
                        lastDateText.resize(0);
                        lastDateText.append(run.DateText);
                        dateKnown = true;
                    }
                    if (run.Dates == DateForm::CalendarExact) {
                        // Whole days and whole seconds are exact; only the
                        // seconds' fractions and the last division round.
                        const double clock = StrToClockTime(run.TimeText, rs);
                        const long double seconds = static_cast<long double>(lastDate) * 86400.0L +
                                                    std::round(static_cast<long double>(clock) * 86400.0L) +
                                                    run.TimeFraction;
                        if (r == 0) originSeconds = seconds;
                        acq.VoieDateTexte.Valeur[r] = lastDateFormatted;
                        v.Valeur[r] = FloatToStr((seconds - originSeconds) / 86400.0L, rs);
                        break;
                    }
                    double d = lastDate + StrToClockTime(run.TimeText, rs);
                    // The seconds' fraction, added in extended precision; a
                    // time without one keeps every digit it had.
                    if (run.TimeFraction != 0)
                        d = static_cast<double>(static_cast<long double>(d) + run.TimeFraction / 86400.0L);
                    if (r == 0) run.TimeOrigin = d;
                    acq.VoieDateTexte.Valeur[r] = lastDateFormatted;
                    v.Valeur[r] = FloatToStr(d - run.TimeOrigin, rs);
                    break;
                }
                case Reading::JulianDay: {
                    if (r == 0) julianDays.SetOrigin(fields.at(i), rs);
                    double day = 0;
                    v.Valeur[r] = FloatToStr(julianDays.Since(fields.at(i), rs, day), rs);
                    if (!dateKnown || day != lastDate) {
                        lastDate = day;
                        lastDateFormatted = FormatDateTime(day, rs);
                        dateKnown = true;
                    }
                    acq.VoieDateTexte.Valeur[r] = lastDateFormatted;
                    break;
                }
                case Reading::Utc: {
                    NormaliseTimeInto(fields.at(i), run.TimeText, run.TimeFraction);
                    const double time = StrToClockTime(run.TimeText, rs);
                    v.Valeur[r] = FloatToStr(static_cast<long double>(time) + run.TimeFraction / 86400.0L, rs);
                    break;
                }
                case Reading::Angle: {
                    bool converted = false;
                    v.Valeur[r] = ConvertAngle(fields.at(i), rs, &converted);
                    convertedAngle[i] = convertedAngle[i] || converted;
                    break;
                }
                case Reading::RightAscension: {
                    NormaliseTimeInto(fields.at(i), run.TimeText, run.TimeFraction);
                    const double hours = StrToClockTime(run.TimeText, rs);
                    // The product and the sum are kept in extended precision
                    // up to the text.
                    v.Valeur[r] = FloatToStr(static_cast<long double>(hours) * 360.0L + run.TimeFraction / 240.0L, rs);
                    break;
                }
                case Reading::AsIs:
                    v.Valeur[r] = fields.at(i).toString();
                    break;
                case Reading::Skip:
                    break;
                }
            }
        } catch (ConversionError& e) {
            e.SetDetail(
                RowErrorDetail(line, i, acq.Voies[static_cast<size_t>(i)], readings[i], fields.count(), e.Message()));
            throw;
        }
        ++acq.NbreData;
        ++run.CurrentLine;
    }

    // Angles read as degrees say so, whatever unit their heading gave
    // ("h", "h:m:s", "d:m:s"): right ascension always, the others when a
    // row was sexagesimal.
    if (acq.NbreData > 0) {
        for (int i = 0; i < channels; ++i) {
            if (readings[i] == Reading::RightAscension || (readings[i] == Reading::Angle && convertedAngle[i]))
                acq.Voies[static_cast<size_t>(i)].Unite = QStringLiteral("°");
        }
    }
    more.Report(result.warnings, channels, true);
    fewer.Report(result.warnings, channels, false);

    // Data rows further on, after a blank line or a stray line in the
    // middle of the table, were not read: say so.
    if (!result.truncated) {
        int unread = 0, first = 0;
        for (qsizetype k = run.CurrentLine; k < pane.count; ++k) {
            if (!IsDataRow(pane.at(k))) continue;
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
