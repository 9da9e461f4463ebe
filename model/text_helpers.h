#pragma once
// The run-time library's small text helpers, with the exact rules the
// readers rely on.

#include <QString>
#include <QStringView>

namespace eph {

// A blank, for the field splitter and the conversions: any character from
// 1 to 32 (a NUL is not one; it ends a line).
inline bool IsBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

// The first c in a short text (a field, a value), -1 if none, by a plain
// loop: the library's vector search costs more than it saves on a few
// characters.
inline qsizetype IndexOf(QStringView text, char16_t c, qsizetype from = 0)
{
    const char16_t* s = text.utf16();
    for (qsizetype i = from; i < text.size(); ++i)
        if (s[i] == c) return i;
    return -1;
}

// ASCII letters only; accented and Greek letters stay as they are.
QString UpperCase(QStringView text);
// Removes leading and trailing characters whose code is 32 or less.
QStringView Trim(QStringView text);

}  // namespace eph
