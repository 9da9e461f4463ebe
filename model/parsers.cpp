#include "model/parsers.h"
#include "model/scanner.h"

#include "model/conversion_error.h"
#include "model/fast_paths.h"
#include "model/powers_of_ten.h"
#include "model/text_helpers.h"

#include <QCalendar>
#include <QDate>
#include <QVarLengthArray>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace eph {

using namespace parsing;

namespace {

// How many places the first significant digit of a decimal (its ASCII
// digits, an exponent after "e" aside) stands to the left of its point:
// 123.4 gives 3, 0.05 gives -1.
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

// --- Integers ------------------------------------------------------------

qint32 StrToInt(QStringView text)
{
    // Up to nine digits, with or without a sign, the usual case, cannot
    // leave the range.
    {
        const char16_t* s = text.utf16();
        const qsizetype n = text.size();
        const qsizetype first = n > 0 && (s[0] == u'+' || s[0] == u'-') ? 1 : 0;
        if (FastPaths() && n > first && n - first <= 9) {
            qint32 v = 0;
            qsizetype i = first;
            for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i)
                v = v * 10 + (s[i] - u'0');
            if (i == n) return s[0] == u'-' ? -v : v;
        }
    }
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
    // Hexadecimal or decimal, the value must lie in the 32-bit range:
    // $FFFFFFFF is out of range, not -1.
    if (negative ? v > 2147483648ull : v > 2147483647ull) FailInteger(text);
    return negative ? static_cast<qint32>(-static_cast<long long>(v)) : static_cast<qint32>(v);
}

// --- Reals ---------------------------------------------------------------

std::from_chars_result ReadLongDouble(const char* first, const char* last, long double& value)
{
#ifdef __MINGW32__
    // The reader wants a NUL-terminated text and reads from where it
    // starts: whitespace and a sign, which from_chars would refuse, are
    // refused here too.
    if (first == last || *first == '+' || std::isspace(static_cast<unsigned char>(*first)))
        return {first, std::errc::invalid_argument};
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const long double read = __mingw_strtold(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    // Out of range both ways, as from_chars says it: too large, or too
    // small to hold (then zero or a denormal).
    if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
    value = read;
    return {ptr, std::errc()};
#else
    return std::from_chars(first, last, value);
#endif
}

namespace {

// A plain decimal of at most 19 digits, the usual case, read without the
// general path's copy: the digits make an exact integer and one division
// by an exact power of ten rounds once, as a correct conversion does (the
// same arithmetic as the general path's). False for anything else.
bool ReadShortDecimal(QStringView t, QChar separator, long double& value)
{
    const char16_t* s = t.utf16();
    const qsizetype n = t.size();
    qsizetype i = 0;
    const bool negative = n > 0 && s[0] == u'-';
    if (n > 0 && (s[0] == u'-' || s[0] == u'+')) ++i;
    std::uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i, ++digits)
        mantissa = mantissa * 10 + (s[i] - u'0');
    if (i < n && s[i] == separator.unicode()) {
        for (++i; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i, ++fraction)
            mantissa = mantissa * 10 + (s[i] - u'0');
    }
    if (i != n || digits + fraction == 0 || digits + fraction > 19) return false;
    const long double magnitude = static_cast<long double>(mantissa) / static_cast<long double>(kPow10[fraction]);
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

long double StrToFloat(QStringView text, const RegionalSettings& rs)
{
    const QStringView t = Trim(text);
    if (long double value = 0; FastPaths() && ReadShortDecimal(t, rs.decimalSeparator, value)) return value;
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
    if (i < len && t[i] == rs.decimalSeparator) {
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
    if (FastPaths() && !sawExponent && intDigits + fracDigits <= 19) {
        std::uint64_t mantissa = 0;
        for (char c : ascii)
            if (c >= '0' && c <= '9') mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        const long double magnitude = static_cast<long double>(mantissa) / static_cast<long double>(kPow10[fracDigits]);
        return negative ? -magnitude : magnitude;
    }

    long double value = 0;
    const auto r = ReadLongDouble(ascii.data(), ascii.data() + ascii.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars says "out of range" both for overflow and for a value
        // too small to hold; the latter reads as zero.
        if (DecimalMagnitude(ascii) + (exponentNegative ? -exponent : exponent) <= 0) return negative ? -0.0L : 0.0L;
        FailFloat(text);
    }
    if (r.ec != std::errc() || r.ptr != ascii.data() + ascii.size()) FailFloat(text);
    return value;
}

long double StrToFloatLocal(QStringView text, const RegionalSettings& rs)
{
    const QChar from = rs.decimalSeparator == u'.' ? QChar(u',') : QChar(u'.');
    const QChar to = rs.decimalSeparator == u'.' ? QChar(u'.') : rs.decimalSeparator;
    const qsizetype at = IndexOf(text, from.unicode());
    if (at < 0) return StrToFloat(text, rs);
    // The usual short decimal reads alike with either separator in its
    // place: no copy for it.
    if (long double value = 0; ReadShortDecimal(Trim(text), from, value)) return value;
    QVarLengthArray<QChar, 64> copy(text.begin(), text.end());
    copy[at] = to;
    return StrToFloat(QStringView(copy.data(), copy.size()), rs);
}

}  // namespace eph
