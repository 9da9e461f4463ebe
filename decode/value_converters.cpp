#include "decode/value_converters.h"

#include <algorithm>

#include "model/conversion_error.h"
#include "model/fast_paths.h"
#include "model/parsers.h"
#include "model/powers_of_ten.h"
#include "model/real_format.h"
#include "model/text_helpers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace eph {

// --- Angles ----------------------------------------------------------------

void AppendDegMinSec(std::u16string& out, QStringView degrees, QStringView minutes, QStringView seconds,
                     const RegionalSettings& rs)
{
    // The sign is taken from the text because an integer cannot hold minus zero: "-0" degrees and
    // "30" minutes must give -0.5, not 0.5. It is applied to the whole sum at the end, so minutes
    // and seconds move away from zero with the degrees.
    const bool negative = degrees.startsWith(u'-');
    if (negative) degrees = degrees.sliced(1);
    // Left to right, so that the first bad text is the one reported.
    long double value = StrToInt(degrees);
    value += StrToInt(minutes) / 60.0L;
    value += StrToFloatLocal(seconds, rs) / 3600.0L;
    if (negative) value = -value;
    AppendFloatToStrF(out, value, rs);
}

QString DegMinSecToStr(QStringView degrees, QStringView minutes, QStringView seconds, const RegionalSettings& rs)
{
    std::u16string out;
    AppendDegMinSec(out, degrees, minutes, seconds, rs);
    return QString::fromStdU16String(out);
}

namespace {

// Up to `most` digits from s[i] on, as an integer; false for none.
template <class Integer>
bool ReadDigits(const char16_t* s, qsizetype n, qsizetype& i, int most, Integer& value, int& count)
{
    // Stops at the first non-digit or after `most` digits. A longer run leaves its next digit at
    // s[i], where the caller's test for a marker then fails, so an overlong number is refused
    // rather than cut.
    const qsizetype start = i;
    value = 0;
    for (; i < n && i - start < most && s[i] >= u'0' && s[i] <= u'9'; ++i)
        value = value * 10 + static_cast<Integer>(s[i] - u'0');
    count = static_cast<int>(i - start);
    return count > 0;
}

}  // namespace

bool AppendMarkedAngle(std::u16string& out, QStringView text, const RegionalSettings& rs)
{
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = n > 0 && s[0] == u'-';
    if (n > 0 && (s[0] == u'-' || s[0] == u'+')) ++i;
    qint32 degrees = 0, minutes = 0;
    std::uint64_t seconds = 0, fraction = 0;
    int count = 0, fractionDigits = 0;
    if (!ReadDigits(s, n, i, 9, degrees, count) || i >= n || s[i++] != u'°') return false;
    if (!ReadDigits(s, n, i, 9, minutes, count) || i >= n || s[i++] != u'\'') return false;
    if (!ReadDigits(s, n, i, 19, seconds, count)) return false;
    if (i < n && (s[i] == u'.' || s[i] == u',')) {
        ++i;
        if (!ReadDigits(s, n, i, 19 - count, fraction, fractionDigits)) return false;
    }
    if (i + 1 != n || s[i] != u'"') return false;
    const std::uint64_t mantissa = seconds * kPow10[fractionDigits] + fraction;
    long double value = degrees;
    value += minutes / 60.0L;
    value += static_cast<long double>(mantissa) / static_cast<long double>(kPow10[fractionDigits]) / 3600.0L;
    if (negative) value = -value;
    AppendFloatToStrF(out, value, rs);
    return true;
}

bool AppendAngle(std::u16string& out, QStringView text, const RegionalSettings& rs)
{
    if (FastPaths() && AppendMarkedAngle(out, text, rs)) return true;
    bool sexagesimal = false;
    for (const QChar c : text)
        sexagesimal = sexagesimal || c == u'°' || c == u'\'';
    if (!sexagesimal) {
        out.append(text.utf16(), static_cast<size_t>(text.size()));
        return false;
    }
    // Any character other than a sign, a decimal mark or a digit empties the
    // buffer, so the buffer is always the run of such characters just
    // before the current one: a view of the text, never a copy.
    QStringView degrees = u"0", minutes = u"0", seconds = u"0";
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'+' || u == u'-' || u == u'.' || u == u',' || (u >= u'0' && u <= u'9')) continue;
        const QStringView buffer = text.sliced(start, i - start);
        if (u == u'°')
            degrees = buffer;
        else if (u == u'\'')
            minutes = buffer;
        else if (u == u'"')
            seconds = buffer;
        start = i + 1;
    }
    AppendDegMinSec(out, degrees, minutes, seconds, rs);
    return true;
}

QString ConvertAngle(QStringView text, const RegionalSettings& rs, bool* converted)
{
    std::u16string out;
    const bool sexagesimal = AppendAngle(out, text, rs);
    // `converted` may be null, for a caller that does not need to know whether the text was an
    // angle.
    if (converted) *converted = sexagesimal;
    return QString::fromStdU16String(out);
}

// --- Times and dates -----------------------------------------------------

namespace {

// The seconds' fraction 0.f, f being the run of digits right after the
// decimal mark at `dot`; 0 without a mark or without digits after it.
long double FractionAfterPoint(QStringView text, qsizetype dot)
{
    if (dot < 0) return 0;
    qsizetype end = dot + 1;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
        ++end;
    // Digits only, without the point: "45.25" has dot 2 and end 5, hence 2. A point with nothing
    // after it counts as no fraction.
    const qsizetype count = end - dot - 1;
    if (count == 0) return 0;
    // Up to 19 digits make an exact integer and 10^count is exact too: one
    // division rounds once, as a correct reading does. Longer runs (rare)
    // are read by the library.
    if (count <= 19) {
        std::uint64_t f = 0;
        for (qsizetype i = dot + 1; i < end; ++i)
            f = f * 10 + static_cast<std::uint64_t>(text[i].unicode() - u'0');
        return f == 0 ? 0 : static_cast<long double>(f) / static_cast<long double>(kPow10[count]);
    }
    std::string digits = "0.";
    for (qsizetype i = dot + 1; i < end; ++i)
        digits.push_back(static_cast<char>(text[i].unicode()));
    long double fraction = 0;
    ReadLongDouble(digits.data(), digits.data() + digits.size(), fraction);
    return fraction;
}

// The fraction counts only after seconds: hours, minutes and seconds.
long double SecondsFraction(QStringView text, qsizetype dot, const QString& timeText)
{
    // Colons are counted in `timeText`, not in `text`, so the answer depends on what the caller
    // has already done to it. After NormaliseTimeInto, "12:30.5" has become "0:12:30" and keeps
    // its 0.5, while "12.5" has become "0:12" and gets 0.
    if (dot < 0) return 0;
    int colons = 0;
    for (const QChar c : timeText)
        colons += c == u':';
    return colons == 2 ? FractionAfterPoint(text, dot) : 0;
}

// Where the seconds' decimals start: the first "." or ",", both written
// for it (a spreadsheet in French writes 12,5); -1 if neither.
qsizetype SecondsMark(QStringView text)
{
    const qsizetype dot = IndexOf(text, u'.'), comma = IndexOf(text, u',');
    return dot < 0 ? comma : comma < 0 ? dot : std::min(dot, comma);
}

// Whether the text is hours of a clock: one or two digits, up to 23.
bool ClockHours(QStringView text)
{
    if (text.isEmpty() || text.size() > 2) return false;
    int hours = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return false;
        hours = hours * 10 + (c.unicode() - u'0');
    }
    return hours <= 23;
}

}  // namespace

void NormaliseTimeInto(QStringView text, QString& t, long double& fraction)
{
    const qsizetype dot = SecondsMark(text);
    const QStringView whole = dot >= 0 ? text.first(dot) : text;
    t.resize(0);  // keeps the storage of the previous row
    t.append(whole);
    for (qsizetype blank = IndexOf(t, u' '); blank >= 0; blank = IndexOf(t, u' ', blank)) {
        t[blank] = u':';
        if (blank + 1 < t.size() && t[blank + 1] == u' ') t[blank + 1] = u'0';
    }
    // Two parts are hours and minutes, as a clock is written ("06:00",
    // "8:30"), unless they cannot be: seconds with decimals ("12:00.5"), or
    // more than 23 before the colon ("34:56"), are minutes and seconds. One
    // number alone counts minutes.
    const qsizetype colon = IndexOf(t, u':');
    const bool twoParts = colon >= 0 && IndexOf(t, u':', colon + 1) < 0;
    if (twoParts && dot < 0 && ClockHours(QStringView(t).first(colon)))
        t.append(QStringLiteral(":00"));
    else if (colon < 0 || twoParts)
        t.prepend(QStringLiteral("0:"));
    fraction = SecondsFraction(text, dot, t);
}

bool ReadPlainClock(QStringView text, double& clock, long double& fraction, qsizetype& clockLength)
{
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    // a character's digit value, 10 or more for anything else
    auto digit = [s, n](qsizetype i) { return i < n ? static_cast<unsigned>(s[i]) - u'0' : 10u; };
    qsizetype i = 0;
    unsigned parts[3];
    for (int p = 0; p < 3; ++p) {
        unsigned value = digit(i);
        if (value > 9) return false;
        if (const unsigned second = digit(i + 1); second <= 9) {
            value = value * 10 + second;
            i += 2;
        } else {
            ++i;
        }
        parts[p] = value;
        if (p < 2 && (i >= n || s[i++] != u':')) return false;
    }
    if (parts[0] >= 24 || parts[1] >= 60 || parts[2] >= 60) return false;
    clockLength = i;
    fraction = 0;
    if (i < n) {
        if (s[i] != u'.' && s[i] != u',') return false;
        const qsizetype first = ++i;
        std::uint64_t f = 0;
        for (unsigned d; (d = digit(i)) <= 9 && i - first < 19; ++i)
            f = f * 10 + d;
        if (i != n || i == first) return false;
        if (f != 0) fraction = static_cast<long double>(f) / static_cast<long double>(kPow10[i - first]);
    }
    const qint64 total = ((qint64(parts[0]) * 60 + parts[1]) * 60 + parts[2]) * 1000;
    clock = static_cast<double>(total) / 86400000.0;
    return true;
}

// --- Julian days -----------------------------------------------------------

namespace {

// Up to 31 December 9999: the last day the date texts can write.
constexpr long double kLastJulianDay = 5373484.5L;

}  // namespace

long double JulianDays::Read(QStringView text, const RegionalSettings& rs)
{
    long double jd = 0;
    try {
        jd = StrToFloatLocal(text, rs);
    } catch (const ConversionError&) {
        // An unreadable text is given a value outside the range, so it ends in the same error as a
        // date out of bounds.
        jd = -1;
    }
    // Written as a negated "inside" test so that a NaN, which fails every comparison, is refused
    // as well.
    if (!(jd >= 0 && jd < kLastJulianDay))
        throw ConversionError(QStringLiteral("'%1' n'est pas une date correcte").arg(text));
    return jd;
}

// Gives the number as mantissa * 10^exponent with no rounding: "2451545.25" is 245154525 and -2.
// Unlike Read it does not throw or check the range; `ok` is false when the text has another form
// or over 18 significant digits, which is the most that surely fits in 64 signed bits.
JulianDays::Exact JulianDays::ReadExact(QStringView text)
{
    Exact e;
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && s[i] <= 32)
        ++i;
    // Leading zeros count only after the point; 18 significant digits at
    // most.
    const qsizetype start = i;
    while (i < n && s[i] == u'0')
        ++i;
    const bool zeros = i > start;
    int digits = 0;
    for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        if (++digits > 18) return Exact{};
        e.mantissa = e.mantissa * 10 + (s[i] - u'0');
    }
    bool any = zeros || digits > 0;
    if (i < n && (s[i] == u'.' || s[i] == u',')) {
        ++i;
        // Zeros right after the point move the exponent without using up digits: "0.0025" skips
        // two zeros, then reads 25, and ends as 25 with exponent -4.
        if (digits == 0) {
            const qsizetype first = i;
            while (i < n && s[i] == u'0')
                ++i;
            e.exponent -= static_cast<int>(i - first);
            any = any || i > first;
        }
        for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i) {
            if (++digits > 18) return Exact{};
            e.mantissa = e.mantissa * 10 + (s[i] - u'0');
            --e.exponent;
        }
        any = any || digits > 0;
    }
    if (!any) return Exact{};
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        bool ok = false;
        const int power = text.sliced(i + 1).toInt(&ok);
        if (!ok || power < -40 || power > 40) return Exact{};
        // Added to what the decimals already took off: "1.5e3" is 15 with -1 + 3 = 2.
        e.exponent += power;
        i = n;
    }
    // Anything left over, even a trailing blank, makes the exact form unusable.
    e.ok = i == n;
    return e;
}

void JulianDays::SetOrigin(QStringView text, const RegionalSettings& rs)
{
    // Read comes first because it throws on a bad date: the previous origin and its exact form
    // then both stay in place and still match.
    m_origin = Read(text, rs);
    m_exact = ReadExact(text);
}

// Takes digits with an optional point and decimals, no blank, sign, comma or exponent, and fills
// both the value and its exact form in one pass. It returns false for a date out of range too,
// leaving it to Read to throw. `exact` is written only on success.
bool JulianDays::ReadPlain(QStringView text, long double& jd, Exact& exact)
{
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    std::uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    qsizetype i = 0;
    for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i, ++digits)
        mantissa = mantissa * 10 + (s[i] - u'0');
    if (i < n && s[i] == u'.') {
        for (++i; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i, ++fraction)
            mantissa = mantissa * 10 + (s[i] - u'0');
        if (fraction == 0) return false;
    }
    // On a very long run the unsigned mantissa has wrapped by now, but the digit count refuses it
    // before it is used.
    if (i != n || digits == 0 || digits + fraction > 18) return false;
    jd = static_cast<long double>(mantissa) / static_cast<long double>(kPow10[fraction]);
    if (!(jd >= 0 && jd < kLastJulianDay)) return false;
    exact = {true, static_cast<std::int64_t>(mantissa), -fraction};
    return true;
}

long double JulianDays::Since(QStringView text, const RegionalSettings& rs, double& calendarDay) const
{
    long double jd = 0;
    Exact e;
    if (!FastPaths() || !ReadPlain(text, jd, e)) {
        jd = Read(text, rs);
        e = ReadExact(text);
    }
    calendarDay = static_cast<double>(std::floor(jd - kJulianDateOfDayZeroMidnight));
    if (e.ok && m_exact.ok) {
        // Both on the finer of the two powers of ten, as integers: the
        // difference is exact and only the last scaling rounds.
        const int exponent = std::min(e.exponent, m_exact.exponent);
        std::int64_t a = m_exact.mantissa, b = e.mantissa;
        const int shiftA = m_exact.exponent - exponent, shiftB = e.exponent - exponent;
        if (shiftA < 19 && shiftB < 19 && !__builtin_mul_overflow(a, static_cast<std::int64_t>(kPow10[shiftA]), &a) &&
            !__builtin_mul_overflow(b, static_cast<std::int64_t>(kPow10[shiftB]), &b)) {
            const long double diff = static_cast<long double>(b - a);
            if (exponent >= 0) return exponent < 20 ? diff * static_cast<long double>(kPow10[exponent]) : jd - m_origin;
            return -exponent < 20 ? diff / static_cast<long double>(kPow10[-exponent]) : jd - m_origin;
        }
    }
    return jd - m_origin;
}

void SplitDateTime(QStringView token, AnalysisRun& run)
{
    const qsizetype tpos = IndexOf(token, u'T');
    if (tpos < 0) return;
    const QStringView full = token.sliced(tpos + 1);
    const qsizetype dot = SecondsMark(full);
    const QStringView time = dot >= 0 ? full.first(dot) : full;
    QStringView date = token.first(tpos);
    // Both texts keep their storage from row to row.
    run.TimeText.resize(0);
    run.TimeText.append(time);
    run.timeFraction = SecondsFraction(full, dot, run.TimeText);
    // Rows come many to a day: the date text is rebuilt only when the
    // date written changes.
    if (run.dateTextBuilt && date == run.dateTextSource) return;
    run.dateTextBuilt = true;
    run.dateTextSource.resize(0);
    run.dateTextSource.append(date);
    run.DateText.resize(0);
    const qsizetype dash = IndexOf(date, u'-');
    if (dash >= 0) {
        const QStringView year = date.first(dash);
        date = date.sliced(dash + 1);
        const qsizetype dash2 = IndexOf(date, u'-');
        if (dash2 >= 0) {
            run.DateText.append(date.sliced(dash2 + 1))
                .append(u'/')
                .append(date.first(dash2))
                .append(u'/')
                .append(year);
            return;
        }
    }
    run.DateText.append(date);
}

}  // namespace eph
