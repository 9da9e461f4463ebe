#pragma once
// What the readers of numbers, dates and times share (model/parsers.cpp,
// model/date_parsers.cpp): their French failures and a small cursor over
// a text. Private to the model.

#include "model/conversion_error.h"
#include "model/text_helpers.h"

#include <QChar>
#include <QString>
#include <QStringView>

namespace eph::parsing {

[[noreturn]] inline void Fail(const char16_t* pattern, QStringView text)
{
    throw ConversionError(QString::fromUtf16(pattern).arg(text));
}

[[noreturn]] inline void FailInteger(QStringView text) { Fail(u"'%1' n'est pas une valeur entière correcte", text); }
[[noreturn]] inline void FailFloat(QStringView text)
{
    Fail(u"'%1' n'est pas une valeur en virgule flottante correcte", text);
}
[[noreturn]] inline void FailDate(QStringView text) { throw ConversionError(DateMessage(text)); }
[[noreturn]] inline void FailTime(QStringView text) { Fail(u"'%1' n'est pas une heure correcte", text); }

inline bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

inline int HexValue(QChar c)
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
        while (!AtEnd() && IsBlank(s[i]))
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

}  // namespace eph::parsing
