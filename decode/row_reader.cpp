#include "decode/row_reader.h"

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

namespace {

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

// A right ascension written as a decimal number in a column that does not
// say whether it counts hours or degrees.
constexpr QStringView kDecimalWithoutUnit = u"n'est pas une ascension droite en heures, minutes et secondes";
constexpr QStringView kHoursOutOfRange = u"elle va de 0 à moins de 24";

// Whether the field is one decimal number: a sign, digits, then perhaps a
// point or a comma and digits (blanks around it aside).
bool IsDecimalNumber(QStringView field)
{
    // The usual right ascension, "8:00:12" or "8 00 12", is told at its
    // second or third character, before any trimming.
    if (field.size() > 2 && field[0] >= u'0' && field[0] <= u'9' &&
        (field[1] == u':' || field[1] == u' ' || field[2] == u':' || field[2] == u' '))
        return false;
    field = Trim(field);
    qsizetype i = 0;
    if (i < field.size() && (field[i] == u'+' || field[i] == u'-')) ++i;
    const qsizetype digits = i;
    while (i < field.size() && field[i] >= u'0' && field[i] <= u'9')
        ++i;
    if (i == digits) return false;
    if (i < field.size() && (field[i] == u'.' || field[i] == u',')) ++i;
    while (i < field.size() && field[i] >= u'0' && field[i] <= u'9')
        ++i;
    return i == field.size();
}

// Hours written as a unit ("h", "hr", "heures"...), letter case aside.
bool IsHoursUnit(QStringView unit)
{
    for (const char16_t* u : {u"h", u"hr", u"hrs", u"hour", u"hours", u"heure", u"heures"})
        if (unit.compare(QStringView(u), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A value sent as the table wrote it is sent as a number: Mesurane would
// take "11x.2" for a value. An empty cell is a value missing, and stays.
[[noreturn, gnu::cold, gnu::noinline]] void FailReal(QStringView field)
{
    // A stray field may be megabytes long: the message quotes its start.
    constexpr qsizetype kQuoted = 60;
    const QString quoted = field.size() <= kQuoted ? field.toString() : field.first(kQuoted).toString() + u'…';
    throw ConversionError(QStringLiteral("'%1' n'est pas une valeur en virgule flottante correcte").arg(quoted));
}
Q_ALWAYS_INLINE void CheckReal(QStringView field)
{
    if (!IsRealText(field) && !Trim(field).isEmpty()) FailReal(field);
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
        if (message.endsWith(kHoursOutOfRange))
            return where + QStringLiteral(
                               "une ascension droite en heures va de 0 à moins de 24 : pour des degrés, écrire "
                               "« RA(deg) » dans le titre ; sinon la ligne est décalée");
        if (message.endsWith(kDecimalWithoutUnit))
            return where + QStringLiteral(
                               "une ascension droite écrite en nombre décimal demande son unité dans le titre : "
                               "« RA(h) » pour des heures, « RA(deg) » pour des degrés");
        return where + QStringLiteral("ascension droite attendue en heures, sous la forme 8:00:12");
    case Reading::Angle:
        return where + QStringLiteral("angle attendu en degrés, sous la forme 24°31'12\", 24:31:12 ou 24.52");
    case Reading::AsIs:
        return where + QStringLiteral("nombre attendu, sous la forme 0.6489 ou 0,6489 (ou case vide)");
    default:
        return where + QStringLiteral("valeur illisible");
    }
}

// An angle written "d:m:s" ("-02:42:24", "+24:31:12.5") or "d m s" (as the
// services write it, "+24 31 12"): every part read, the sign belonging to
// the whole value, the seconds' fraction kept. Any other text goes to
// AppendAngle (markers ° ' ", or decimal degrees). The degrees are appended
// to `out`; says whether the text was converted.
bool AppendReadAngle(std::u16string& out, QStringView text, const RegionalSettings& rs)
{
    // A number with no marker, no colon and no blank, the usual angle of a
    // table, goes as it stands.
    if (FastPaths() && !HasAnyOf(text.utf16(), text.size(), u':', u'°', u'\'', u' ')) {
        out.append(text.utf16(), static_cast<size_t>(text.size()));
        return false;
    }
    if (FastPaths() && AppendMarkedAngle(out, text, rs)) return true;
    const QStringView trimmed = Trim(text);
    bool parted = false, marker = false;
    for (const QChar c : trimmed) {
        parted = parted || c == u':' || c == u' ';
        marker = marker || c == u'°' || c == u'\'';
    }
    if (!parted || marker) return AppendAngle(out, text, rs);
    // The parts between separators: a colon, spaces, or a colon among
    // spaces ("12:30", "12 30", "12 : 30").
    QStringView parts[3] = {u"0", u"0", u"0"};
    const qsizetype n = trimmed.size();
    qsizetype start = 0;
    for (int p = 0; p < 3; ++p) {
        qsizetype end = start;
        while (end < n && trimmed[end] != u':' && trimmed[end] != u' ')
            ++end;
        parts[p] = trimmed.sliced(start, end - start);
        if (end == n) break;
        start = end;
        while (start < n && trimmed[start] == u' ')
            ++start;
        if (start < n && trimmed[start] == u':') ++start;
        while (start < n && trimmed[start] == u' ')
            ++start;
        // a fourth part ("1 2 3 4") is left in the seconds, which then
        // fail to convert
        if (p == 1) {
            parts[2] = trimmed.sliced(start);
            break;
        }
    }
    AppendDegMinSec(out, parts[0], parts[1], parts[2], rs);
    return true;
}

}  // namespace

// The decoder builds its date texts itself, always as day/month/year.
constexpr QChar kDateSeparator = u'/';

QStringView CellList::at(qsizetype i) const
{
    if (i < 0 || i >= count()) throw ConversionError(ListIndexMessage(i));
    return (*this)[i];
}

RowReader::RowReader(Acquisition& acq, AnalysisRun& run, qsizetype rows, const QString& text,
                     const RegionalSettings& rs)
    : m_acq(acq), m_run(run), m_rs(rs), m_channels(static_cast<int>(acq.Channels().size()))
{
    // Room for the rows at once.
    m_expected = static_cast<int>(std::clamp<qsizetype>(rows, 0, kRowCapacity));
    for (int i = 0; i < m_channels; ++i) {
        m_channel[i] = &acq.Voie(i);
        m_readings[i] = ReadingOf(*m_channel[i], run);
        m_decimalUnit[i] = IsHoursUnit(Trim(m_channel[i]->Unite)) ? DecimalUnit::Hours
                           : Trim(m_channel[i]->Unite) == u"°"    ? DecimalUnit::Degrees
                                                                  : DecimalUnit::None;
        if (m_readings[i] != Reading::Skip) m_channel[i]->Valeur.Reserve(m_expected);
        // A value passed on as it stands stays where the text holds it.
        if (m_readings[i] == Reading::AsIs && FastPaths()) m_channel[i]->Valeur.KeepViewsOf(text);
        if (m_readings[i] == Reading::DateTime || m_readings[i] == Reading::JulianDay)
            acq.VoieDateTexte.Valeur.Reserve(m_expected);
    }
}

template <class Fields>
void RowReader::Read(const Fields& fields, qsizetype fieldCount, int line)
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

template void RowReader::Read(const FieldList&, qsizetype, int);
template void RowReader::Read(const CellList&, qsizetype, int);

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
        if (!converted) CheckReal(field);
        m_convertedAngle[i] = m_convertedAngle[i] || converted;
        return;
    }
    case Reading::RightAscension: {
        if (IsDecimalNumber(field)) return ReadDecimalRightAscension(i, field, r);
        const double hours = ReadClock(field);
        // The product and the sum are kept in extended precision up to
        // the text.
        v.Valeur.Write(r, [&](std::u16string& out) {
            AppendFloatToStr(out, static_cast<long double>(hours) * 360.0L + m_run.timeFraction / 240.0L, m_rs);
        });
        return;
    }
    case Reading::AsIs:
        CheckReal(field);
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
    // Whole days and whole seconds are exact, and are subtracted apart from
    // the seconds' fractions: t is the exact difference of the date-times,
    // rounded once. Counted as days since 1899, an hour would come out as
    // 0.0416666666642413; and added to some 4e9 seconds since 1899, a
    // fraction would keep only 2e-10 s, which rows a tenth of a second apart
    // show from their ninth digit.
    // A clock is a day's fraction of whole seconds (less than a day either
    // way): its nearest whole second, half away from zero as std::round
    // gives it, without the library's call.
    const long double clockDaySeconds = static_cast<long double>(clock) * 86400.0L;
    const auto clockSeconds = clockDaySeconds >= 0 ? static_cast<qint64>(clockDaySeconds + 0.5L)
                                                   : -static_cast<qint64>(0.5L - clockDaySeconds);
    const long double wholeSeconds =
        static_cast<long double>(m_lastDate) * 86400.0L + static_cast<long double>(clockSeconds);
    if (r == 0) {
        m_originWhole = wholeSeconds;
        m_originFraction = run.timeFraction;
    }
    const long double seconds = (wholeSeconds - m_originWhole) + (run.timeFraction - m_originFraction);
    WriteDateText(r);
    v.Valeur.Write(r, [&](std::u16string& out) { AppendFloatToStr(out, seconds / 86400.0L, m_rs); });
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

void RowReader::ReadDecimalRightAscension(int i, QStringView field, int r)
{
    // Whole hours read as minutes (8.5 as 0 h 8 min 30 s) would send a
    // wrong angle as a good one: without a unit to say hours, it is no
    // right ascension.
    switch (m_decimalUnit[i]) {
    case DecimalUnit::None:
        throw ConversionError(QStringLiteral("'%1' %2").arg(Trim(field), kDecimalWithoutUnit));
    case DecimalUnit::Degrees:
        return m_channel[i]->Valeur.Set(r, Trim(field));
    case DecimalUnit::Hours:
        break;
    }
    const long double hours = StrToFloatLocal(field, m_rs);
    // 357.35 "hours" are degrees under a wrong unit, or another column's
    // value on a shifted row: either way no right ascension.
    if (!(hours >= 0 && hours < 24))
        throw ConversionError(
            QStringLiteral("'%1' n'est pas une ascension droite en heures : %2").arg(Trim(field), kHoursOutOfRange));
    m_channel[i]->Valeur.Write(r, [&](std::u16string& out) { AppendFloatToStr(out, hours * 15.0L, m_rs); });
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

}  // namespace eph
