#include "model/conversions.h"

#include <QDate>

#include <charconv>
#include <climits>
#include <cstring>
#include <limits>
#include <cstdint>
#include <cmath>
#include <string>
#include <string_view>
#include <algorithm>
#include <vector>

namespace eph {

ConversionError::ConversionError(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

QString ListIndexMessage(qsizetype index)
{
    return QStringLiteral("Index de liste hors limites (%1)").arg(index);
}

namespace {

[[noreturn]] void Fail(const char16_t* pattern, QStringView text)
{
    throw ConversionError(QString::fromUtf16(pattern).arg(text));
}

[[noreturn]] void FailInteger(QStringView text) { Fail(u"'%1' n'est pas une valeur entière correcte", text); }
[[noreturn]] void FailFloat(QStringView text) { Fail(u"'%1' n'est pas une valeur en virgule flottante correcte", text); }
[[noreturn]] void FailDate(QStringView text) { Fail(u"'%1' n'est pas une date correcte", text); }
[[noreturn]] void FailTime(QStringView text) { Fail(u"'%1' n'est pas une heure correcte", text); }

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int HexValue(QChar c)
{
    if (IsDigit(c)) return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

// A small cursor over a text, for the hand-written scanners below.
struct Scanner {
    QStringView s;
    qsizetype i = 0;

    bool AtEnd() const { return i >= s.size(); }
    QChar Peek() const { return AtEnd() ? QChar() : s[i]; }
    void SkipSpaces()
    {
        while (!AtEnd() && s[i] == u' ')
            ++i;
    }
    bool Take(QChar c)
    {
        if (AtEnd() || s[i] != c) return false;
        ++i;
        return true;
    }
    // Reads a run of decimal digits; false when there is none. Long runs
    // saturate: the callers reject such values anyway.
    bool Number(int& value, int* digitCount = nullptr)
    {
        const qsizetype start = i;
        long long v = 0;
        while (!AtEnd() && IsDigit(s[i])) {
            if (v < 100000000) v = v * 10 + (s[i].unicode() - u'0');
            ++i;
        }
        if (i == start) return false;
        value = static_cast<int>(v);
        if (digitCount) *digitCount = static_cast<int>(i - start);
        return true;
    }
    bool TakeWord(QStringView word)
    {
        if (word.isEmpty() || s.size() - i < word.size() || s[i].isDigit()) return false;
        if (s.sliced(i, word.size()).compare(word, Qt::CaseInsensitive) != 0) return false;
        i += word.size();
        return true;
    }
};

// --- Exact decimal digits of a binary real -------------------------------

// value = 0.d1 d2 d3 ... x 10^n; no digits means zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int n = 0;
    bool IsZero() const { return digits.empty(); }
};

template <class T>
constexpr int kExactPrecision = std::is_same_v<T, double> ? 800 : 12000;

// Scientific digits of v with `precision` digits after the first one.
template <class T>
void ScientificDigits(T v, int precision, std::vector<char>& buf, std::string& digits, int& exponent)
{
    buf.resize(static_cast<size_t>(precision) + 32);
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific, precision);
    const char* p = buf.data();
    if (*p == '-') ++p;
    digits.clear();
    while (p < r.ptr && *p != 'e') {
        if (*p != '.') digits.push_back(*p);
        ++p;
    }
    exponent = 0;
    if (p < r.ptr) std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
}

// Rounds v, halves away from zero, to keepFor(n0) significant digits, where
// n0 is the decimal position of v before rounding. The digits come from
// to_chars with 41 significant digits, at least 26 beyond the rounding
// place (15 digits at most); only when those read as an exact half can
// the guard rounding have hidden which side of the half v lies on, and the
// exact expansion is asked for then.
template <class T, class KeepFor>
Decimal RoundHalfAway(T v, KeepFor keepFor)
{
    Decimal d;
    if (v == 0) return d;
    d.negative = std::signbit(v);
    constexpr int kGuard = 40;
    thread_local std::vector<char> buf;
    std::string digits;
    int exponent = 0;
    ScientificDigits(v, kGuard, buf, digits, exponent);
    const int n0 = exponent + 1;
    const int keep = keepFor(n0);
    if (keep < 0) return Decimal{};
    const size_t k = static_cast<size_t>(std::min(keep, kGuard));

    bool up = digits[k] >= '5';
    if (digits[k] == '5' && digits.find_first_not_of('0', k + 1) == std::string::npos) {
        std::string exact;
        int exactExponent = 0;
        ScientificDigits(v, kExactPrecision<T>, buf, exact, exactExponent);
        // The exact expansion is at least as long as the guarded one; a tail
        // that starts with 5 is a half or more, anything else is less.
        up = exact[k] >= '5';
    }
    digits.resize(k);
    d.n = n0;
    if (up) {
        size_t j = k;
        while (j > 0 && digits[j - 1] == '9') {
            digits[j - 1] = '0';
            --j;
        }
        if (j == 0) {
            // every kept digit was a 9: the value rounds up to a power of ten
            digits.assign(1, '1');
            ++d.n;
        } else {
            ++digits[j - 1];
        }
    }
    const size_t last = digits.find_last_not_of('0');
    if (last == std::string::npos) return Decimal{};
    digits.resize(last + 1);
    d.digits = std::move(digits);
    return d;
}

// The characters of a number text, gathered before a single allocation.
// Number texts are short: at most 15 digits, a sign, a separator, a few
// zeros and an exponent.
class NumberText {
public:
    void Put(QChar c)
    {
        if (m_len < kCapacity) m_buf[m_len++] = c;
    }
    void PutZeros(int count)
    {
        for (; count > 0; --count)
            Put(u'0');
    }
    // digits[from..to), with zeros where the digits run out
    void PutDigits(const std::string& digits, size_t from, size_t to)
    {
        for (size_t j = from; j < to; ++j)
            Put(QChar(j < digits.size() ? digits[j] : '0'));
    }
    QString Text() const { return QString(m_buf, m_len); }

private:
    static constexpr int kCapacity = 64;
    QChar m_buf[kCapacity];
    int m_len = 0;
};

// General format: plain for -3 <= n <= precision, exponent form otherwise.
QString GeneralFormat(const Decimal& d, int precision, QChar sep)
{
    if (d.IsZero()) return QStringLiteral("0");
    NumberText out;
    if (d.negative) out.Put(u'-');
    const auto len = d.digits.size();
    if (d.n >= -3 && d.n <= precision) {
        if (d.n > 0) {
            const auto n = static_cast<size_t>(d.n);
            out.PutDigits(d.digits, 0, n);
            if (len > n) {
                out.Put(sep);
                out.PutDigits(d.digits, n, len);
            }
        } else {
            out.Put(u'0');
            out.Put(sep);
            out.PutZeros(-d.n);
            out.PutDigits(d.digits, 0, len);
        }
    } else {
        out.Put(QChar(d.digits[0]));
        if (len > 1) {
            out.Put(sep);
            out.PutDigits(d.digits, 1, len);
        }
        out.Put(u'E');
        char exponent[8];
        const auto r = std::to_chars(exponent, exponent + sizeof exponent, d.n - 1);
        for (const char* c = exponent; c < r.ptr; ++c)
            out.Put(QChar(*c));
    }
    return out.Text();
}

template <class T>
QString NonFinite(T value)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Exact rounding by integer arithmetic, for the magnitudes that tables
// hold: |v| in [1e-5, 1e15) for the general form (15 digits), below 1e12 for
// the fixed form. With |v| = m * 2^-s (m the 64-bit mantissa), the rounded
// value is (m * 10^p) >> s, plus one when bit s-1 of the product is set.
// Returns false outside those magnitudes; to_chars then gives the digits.
__extension__ typedef unsigned __int128 u128;

constexpr std::uint64_t kPow10[20] = {
    1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull, 1000000000ull,
    10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull, 100000000000000ull,
    1000000000000000ull, 10000000000000000ull, 100000000000000000ull, 1000000000000000000ull,
    10000000000000000000ull};

int DigitCount(std::uint64_t x)
{
    int n = 1;
    while (n < 20 && x >= kPow10[n])
        ++n;
    return n;
}

enum class Rounding { General15, Fixed12 };

bool FastRound(long double v, Rounding rounding, Decimal& out)
{
    std::uint64_t m = 0;  // |v| = m * 2^-s
    int s = 0;
    if constexpr (std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= 10) {
        // x87 extended: 64-bit mantissa with its integer bit, then a 15-bit
        // biased exponent and the sign. Read directly, this is much cheaper
        // than frexp and ldexp.
        unsigned char bytes[sizeof(long double)];
        std::memcpy(bytes, &v, sizeof v);
        std::memcpy(&m, bytes, 8);
        const int biased = (bytes[8] | (bytes[9] << 8)) & 0x7FFF;
        if (biased == 0 || !(m >> 63)) return false;  // subnormal: far too small here
        s = 16383 + 63 - biased;
    } else {
        int binaryExponent = 0;
        const long double fraction = std::frexp(std::fabs(v), &binaryExponent);
        s = 64 - binaryExponent;
        m = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    }
    if (s <= 0 || s >= 128) return false;
    const std::uint64_t integerPart = s >= 64 ? 0 : m >> s;
    const int n0 = integerPart ? DigitCount(integerPart) : 0;
    int p = 0;  // decimals kept
    if (rounding == Rounding::Fixed12) {
        if (n0 > 12) return false;
        p = n0 > 0 ? 12 - n0 : 12;
    } else if (n0 > 15) {
        return false;
    } else if (n0 > 0) {
        p = 15 - n0;
    } else {
        // below 1: as many more decimals as there are zeros after the point
        for (int z = 0; z <= 4 && p == 0; ++z)
            if ((static_cast<u128>(m) * kPow10[z + 1]) >> s) p = 15 + z;
        if (p == 0) return false;
    }
    const u128 product = static_cast<u128>(m) * kPow10[p];
    const auto rounded = static_cast<std::uint64_t>(product >> s) + static_cast<std::uint64_t>((product >> (s - 1)) & 1);
    out = Decimal{};
    if (rounded == 0) return true;
    out.negative = std::signbit(v);
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, rounded);
    out.digits.assign(buf, r.ptr);
    out.n = static_cast<int>(out.digits.size()) - p;
    out.digits.resize(out.digits.find_last_not_of('0') + 1);
    return true;
}

template <class T>
QString FloatToStrImpl(T value, const RegionalSettings& rs)
{
    if (!std::isfinite(value)) return NonFinite(value);
    Decimal d;
    if (value == 0 || !FastRound(value, Rounding::General15, d)) d = RoundHalfAway(value, [](int) { return 15; });
    return GeneralFormat(d, 15, rs.DecimalSeparator);
}

// Position of the first significant digit of an ASCII mantissa relative to
// its point: 123.4 gives 3, 0.05 gives -1.
long long DecimalMagnitude(const std::string& ascii)
{
    const std::string_view all(ascii);
    const std::string_view m = all.substr(0, all.find('e'));
    const size_t point = m.find('.');
    const size_t intEnd = point == std::string_view::npos ? m.size() : point;
    const size_t first = m.find_first_of("123456789");
    if (first == std::string_view::npos) return LLONG_MIN / 2;
    if (first < intEnd) return static_cast<long long>(intEnd - first);
    return -static_cast<long long>(first - point - 1);
}

}  // namespace

// --- Regional settings ---------------------------------------------------

DateOrder DateOrderOf(QStringView pattern)
{
    for (QChar c : pattern) {
        switch (c.toLower().unicode()) {
        case u'd': return DateOrder::DMY;
        case u'm': return DateOrder::MDY;
        case u'y':
        case u'e': return DateOrder::YMD;
        default: break;
        }
    }
    return DateOrder::MDY;
}

namespace {
QChar FirstSeparator(const QString& pattern, QChar fallback)
{
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter()) return c;
    }
    return fallback;
}
}  // namespace

RegionalSettings RegionalSettings::FromLocale(const QLocale& locale)
{
    RegionalSettings rs;
    const QString point = locale.decimalPoint();
    rs.DecimalSeparator = point.isEmpty() ? QChar(u'.') : point.at(0);
    const QString datePattern = locale.dateFormat(QLocale::ShortFormat);
    rs.ShortDateOrder = DateOrderOf(datePattern);
    rs.DateSeparator = FirstSeparator(datePattern, u'/');
    rs.TimeSeparator = FirstSeparator(locale.timeFormat(QLocale::ShortFormat), u':');
    for (int m = 1; m <= 12; ++m)
        rs.ShortMonthNames[static_cast<size_t>(m - 1)] = locale.monthName(m, QLocale::ShortFormat);
    if (!locale.amText().isEmpty()) rs.TimeAMString = locale.amText();
    if (!locale.pmText().isEmpty()) rs.TimePMString = locale.pmText();
    rs.CurrentYear = QDate::currentDate().year();
    return rs;
}

RegionalSettings RegionalSettings::System() { return FromLocale(QLocale::system()); }

// --- Integers ------------------------------------------------------------

qint32 StrToInt(QStringView text)
{
    Scanner sc{text};
    sc.SkipSpaces();
    bool negative = false;
    if (sc.Take(u'-'))
        negative = true;
    else
        sc.Take(u'+');
    bool hex = false;
    if (sc.Take(u'$') || sc.Take(u'x') || sc.Take(u'X')) {
        hex = true;
    } else if (sc.Peek() == u'0' && sc.i + 1 < text.size() && (text[sc.i + 1] == u'x' || text[sc.i + 1] == u'X')) {
        sc.i += 2;
        hex = true;
    }
    const qsizetype start = sc.i;
    unsigned long long v = 0;
    for (; !sc.AtEnd(); ++sc.i) {
        const int digit = hex ? HexValue(sc.s[sc.i]) : (IsDigit(sc.s[sc.i]) ? sc.s[sc.i].unicode() - u'0' : -1);
        if (digit < 0) FailInteger(text);
        v = v * (hex ? 16u : 10u) + static_cast<unsigned>(digit);
        if (v > 0xFFFFFFFFull) FailInteger(text);
    }
    if (sc.i == start) FailInteger(text);
    if (hex) {
        // Hexadecimal texts name the 32 bits themselves: $FFFFFFFF is -1.
        const auto bits = static_cast<qint32>(static_cast<quint32>(v));
        return negative ? static_cast<qint32>(0u - static_cast<quint32>(bits)) : bits;
    }
    if (negative ? v > 2147483648ull : v > 2147483647ull) FailInteger(text);
    return negative ? static_cast<qint32>(-static_cast<long long>(v)) : static_cast<qint32>(v);
}

// --- Reals ---------------------------------------------------------------

long double StrToFloat(QStringView text, const RegionalSettings& rs)
{
    const QStringView t = Trim(text);
    // Copies the accepted characters as ASCII with "." for the separator,
    // checking the grammar on the way: sign, digits, separator, digits,
    // then E, sign, digits.
    thread_local std::string ascii;
    ascii.clear();
    qsizetype i = 0;
    const qsizetype len = t.size();
    auto digits = [&](int* count, long long* leadingValue) {
        int c = 0;
        while (i < len && IsDigit(t[i])) {
            ascii.push_back(static_cast<char>(t[i].unicode()));
            if (leadingValue && *leadingValue < 100000000) *leadingValue = *leadingValue * 10 + (t[i].unicode() - u'0');
            ++i;
            ++c;
        }
        if (count) *count = c;
        return c;
    };
    bool negative = false;
    if (i < len && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        if (negative) ascii.push_back('-');
        ++i;
    }
    int intDigits = 0, fracDigits = 0;
    digits(&intDigits, nullptr);
    if (i < len && t[i] == rs.DecimalSeparator) {
        ascii.push_back('.');
        ++i;
        digits(&fracDigits, nullptr);
    }
    if (intDigits + fracDigits == 0) FailFloat(text);
    long long exponent = 0;
    bool exponentNegative = false;
    const bool sawExponent = i < len && (t[i] == u'e' || t[i] == u'E');
    if (sawExponent) {
        ascii.push_back('e');
        ++i;
        if (i < len && (t[i] == u'+' || t[i] == u'-')) {
            exponentNegative = t[i] == u'-';
            if (exponentNegative) ascii.push_back('-');
            ++i;
        }
        int expDigits = 0;
        digits(&expDigits, &exponent);
        if (expDigits == 0) FailFloat(text);
    }
    if (i != len) FailFloat(text);

    // Short plain decimals, the usual case, need no library call: the
    // digits make an exact integer and one division by an exact power of
    // ten rounds once, as a correct conversion does.
    if (!sawExponent && intDigits + fracDigits <= 19) {
        std::uint64_t mantissa = 0;
        for (char c : ascii)
            if (c >= '0' && c <= '9') mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        const long double magnitude = static_cast<long double>(mantissa) / static_cast<long double>(kPow10[fracDigits]);
        return negative ? -magnitude : magnitude;
    }

    long double value = 0;
    const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars says "out of range" both for overflow and for a value
        // too small to hold; the latter reads as zero.
        if (DecimalMagnitude(ascii) + (exponentNegative ? -exponent : exponent) <= 0)
            return negative ? -0.0L : 0.0L;
        FailFloat(text);
    }
    if (r.ec != std::errc() || r.ptr != ascii.data() + ascii.size()) FailFloat(text);
    return value;
}

namespace {
constexpr int kPrecision = 12;  // fixed format: significant digits
constexpr int kDigits = 12;     // fixed format: decimals
}  // namespace

QString FloatToStr(long double value, const RegionalSettings& rs) { return FloatToStrImpl(value, rs); }
QString FloatToStr(double value, const RegionalSettings& rs) { return FloatToStrImpl(value, rs); }

QString FloatToStrF(long double value, const RegionalSettings& rs)
{
    if (!std::isfinite(value)) return NonFinite(value);
    Decimal d;
    if (value == 0 || !FastRound(value, Rounding::Fixed12, d))
        d = RoundHalfAway(value, [](int n0) { return n0 + kDigits < kPrecision ? n0 + kDigits : kPrecision; });
    if (d.n > kPrecision) return GeneralFormat(RoundHalfAway(value, [](int) { return kPrecision; }), kPrecision, rs.DecimalSeparator);
    NumberText out;
    if (!d.IsZero() && d.negative) out.Put(u'-');
    const auto len = static_cast<int>(d.digits.size());
    if (d.n > 0)
        out.PutDigits(d.digits, 0, static_cast<size_t>(d.n));
    else
        out.Put(u'0');
    out.Put(rs.DecimalSeparator);
    // the leading zeros of a value below 0.1, the kept digits, then zeros
    const int zeros = d.IsZero() ? 0 : std::max(-d.n, 0);
    out.PutZeros(zeros);
    const int from = std::max(d.n, 0);
    const int fraction = std::max(len - from, 0);
    out.PutDigits(d.digits, static_cast<size_t>(from), static_cast<size_t>(from + fraction));
    out.PutZeros(kDigits - zeros - fraction);
    return out.Text();
}

// --- Dates and times -----------------------------------------------------

namespace {
constexpr qint64 kJulianDayOfDayZero = 2415019;  // 30 December 1899

int CompleteYear(int year, int digitCount, const RegionalSettings& rs)
{
    if (digitCount > 2 || rs.TwoDigitYearCenturyWindow <= 0) return year;
    const int windowStart = rs.CurrentYear - rs.TwoDigitYearCenturyWindow;
    year += windowStart / 100 * 100;
    if (year < windowStart) year += 100;
    return year;
}
}  // namespace

double StrToDate(QStringView text, const RegionalSettings& rs)
{
    return StrToDate(text, rs.ShortDateOrder, rs.DateSeparator, rs);
}

double StrToDate(QStringView text, DateOrder order, QChar separator, const RegionalSettings& rs)
{
    Scanner sc{text};
    int numbers[3] = {0, 0, 0};
    int digitCounts[3] = {0, 0, 0};
    int count = 0;
    sc.SkipSpaces();
    if (!sc.Number(numbers[0], &digitCounts[0])) FailDate(text);
    count = 1;
    while (count < 3) {
        sc.SkipSpaces();
        if (!sc.Take(separator)) break;
        sc.SkipSpaces();
        if (!sc.Number(numbers[count], &digitCounts[count])) break;  // a trailing separator
        ++count;
    }
    sc.SkipSpaces();
    if (count == 3) {
        sc.Take(separator);
        sc.SkipSpaces();
    }
    if (count < 2 || !sc.AtEnd()) FailDate(text);

    int day = 0, month = 0, year = rs.CurrentYear;
    if (count == 2) {
        if (order == DateOrder::DMY) {
            day = numbers[0];
            month = numbers[1];
        } else {
            month = numbers[0];
            day = numbers[1];
        }
    } else {
        int yearIndex = 2;
        switch (order) {
        case DateOrder::DMY: day = numbers[0]; month = numbers[1]; yearIndex = 2; break;
        case DateOrder::MDY: month = numbers[0]; day = numbers[1]; yearIndex = 2; break;
        case DateOrder::YMD: yearIndex = 0; month = numbers[1]; day = numbers[2]; break;
        }
        year = CompleteYear(numbers[yearIndex], digitCounts[yearIndex], rs);
    }
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) FailDate(text);
    const QDate date(year, month, day);
    if (!date.isValid()) FailDate(text);
    return static_cast<double>(date.toJulianDay() - kJulianDayOfDayZero);
}

double StrToTime(QStringView text, const RegionalSettings& rs) { return StrToTime(text, rs.TimeSeparator, rs); }

double StrToTime(QStringView text, QChar separator, const RegionalSettings& rs)
{
    Scanner sc{text};
    // 0: no marker, 1: AM, 2: PM
    auto marker = [&]() -> int {
        if (sc.TakeWord(rs.TimeAMString) || sc.TakeWord(u"AM")) return 1;
        if (sc.TakeWord(rs.TimePMString) || sc.TakeWord(u"PM")) return 2;
        return 0;
    };
    sc.SkipSpaces();
    int ampm = marker();
    sc.SkipSpaces();
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!sc.Number(hour)) FailTime(text);
    sc.SkipSpaces();
    if (sc.Take(separator)) {
        sc.SkipSpaces();
        if (!sc.Number(minute)) FailTime(text);
        sc.SkipSpaces();
        if (sc.Take(separator)) {
            sc.SkipSpaces();
            if (!sc.Number(second)) FailTime(text);
            sc.SkipSpaces();
            if (sc.Take(rs.DecimalSeparator)) {
                if (!sc.Number(msec)) FailTime(text);
                sc.SkipSpaces();
            }
        }
    }
    if (ampm == 0) {
        ampm = marker();
        sc.SkipSpaces();
    }
    if (!sc.AtEnd()) FailTime(text);
    if (ampm != 0) {
        if (hour < 1 || hour > 12) FailTime(text);
        if (hour == 12) hour = 0;
        if (ampm == 2) hour += 12;
    }
    if (hour >= 24 || minute >= 60 || second >= 60 || msec >= 1000) FailTime(text);
    const qint64 total = ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return static_cast<double>(total) / 86400000.0;
}

QString FormatDateTime(double date, const RegionalSettings& rs)
{
    const QDate d = QDate::fromJulianDay(kJulianDayOfDayZero + static_cast<qint64>(std::floor(date)));
    const QString& month = rs.ShortMonthNames[static_cast<size_t>(d.month() - 1)];
    if (d.year() < 0 || d.year() > 9999)
        return QStringLiteral("%1 %2 %3").arg(d.day(), 2, 10, QChar(u'0')).arg(month).arg(d.year(), 4, 10, QChar(u'0'));
    // Built in place: this runs once per row of a table.
    QString out(8 + month.size(), Qt::Uninitialized);
    QChar* c = out.data();
    auto digit = [](int v) { return QChar(u'0' + v % 10); };
    *c++ = digit(d.day() / 10);
    *c++ = digit(d.day());
    *c++ = u' ';
    for (QChar m : month)
        *c++ = m;
    *c++ = u' ';
    *c++ = digit(d.year() / 1000);
    *c++ = digit(d.year() / 100);
    *c++ = digit(d.year() / 10);
    *c++ = digit(d.year());
    return out;
}

// --- Texts ---------------------------------------------------------------

QString UpperCase(QStringView text)
{
    QString out = text.toString();
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    return out;
}

QStringView Trim(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.sliced(b, e - b);
}

qsizetype Pos(QStringView pattern, QStringView text) { return text.indexOf(pattern) + 1; }

}  // namespace eph
