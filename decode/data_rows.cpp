#include "decode/data_rows.h"

#include "decode/field_splitter.h"
#include "decode/value_converters.h"
#include "model/parsers.h"
#include "model/real_format.h"

namespace eph {

bool IsDataRow(QStringView line) { return line.size() > 16 && line[0] >= u'0' && line[0] <= u'9'; }

namespace {

// How a channel's fields are read, decided once per table from its name.
enum class Reading { DateTime, Utc, Angle, RightAscension, AsIs, Skip };

Reading ReadingOf(const Tvoie& v)
{
    if (v.Nom == u"t") return Reading::DateTime;
    if (v.Nom == u"UTC") return Reading::Utc;
    if (v.Nom == u"λ" || v.Nom == u"β" || v.Nom == u"δ") return Reading::Angle;
    if (v.Nom == u"α") return Reading::RightAscension;
    return v.Utile ? Reading::AsIs : Reading::Skip;
}

}  // namespace

bool ReadDataRows(Acquisition& acq, AnalysisRun& run, const PaneLines& pane, const RegionalSettings& rs)
{
    acq.NbreData = 0;
    const int channels = std::min<int>(acq.NbreVoies, kChannelCount);
    Reading readings[kChannelCount];
    for (int i = 0; i < channels; ++i)
        readings[i] = ReadingOf(acq.Voie(i));

    // The decoder builds its date and time texts itself, always as
    // day/month/year and hours:minutes:seconds, whatever the user's settings.
    constexpr QChar kDateSeparator = u'/';
    constexpr QChar kTimeSeparator = u':';

    FieldList fields;
    bool dateKnown = false;
    QString lastDateText, lastDateFormatted;
    double lastDate = 0;
    while (run.CurrentLine < pane.count && IsDataRow(pane.at(run.CurrentLine))) {
        if (acq.NbreData >= kRowCapacity) return true;
        SplitLine(pane.at(run.CurrentLine), run.Separator, fields, kFieldLimit);
        const int r = acq.NbreData;
        for (int i = 0; i < channels; ++i) {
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
                const double d = lastDate + StrToTime(run.TimeText, kTimeSeparator, rs);
                if (r == 0) run.TimeOrigin = d;
                acq.VoieDateTexte.Valeur[r] = lastDateFormatted;
                v.Valeur[r] = FloatToStr(d - run.TimeOrigin, rs);
                break;
            }
            case Reading::Utc:
                NormaliseTimeInto(fields.at(i), run.TimeText);
                v.Valeur[r] = FloatToStr(StrToTime(run.TimeText, kTimeSeparator, rs), rs);
                break;
            case Reading::Angle:
                v.Valeur[r] = ConvertAngle(fields.at(i), rs);
                break;
            case Reading::RightAscension: {
                NormaliseTimeInto(fields.at(i), run.TimeText);
                const double hours = StrToTime(run.TimeText, kTimeSeparator, rs);
                // The product is kept in extended precision up to the text.
                v.Valeur[r] = FloatToStr(static_cast<long double>(hours) * 360.0L, rs);
                break;
            }
            case Reading::AsIs:
                v.Valeur[r] = fields.at(i).toString();
                break;
            case Reading::Skip:
                break;
            }
        }
        ++acq.NbreData;
        ++run.CurrentLine;
    }
    return false;
}

}  // namespace eph
