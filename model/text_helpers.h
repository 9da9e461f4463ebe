#pragma once
// The run-time library's small text helpers, with the exact rules the
// readers rely on.

#include <QString>
#include <QStringView>

namespace eph {

// ASCII letters only; accented and Greek letters stay as they are.
QString UpperCase(QStringView text);
// Removes leading and trailing characters whose code is 32 or less.
QStringView Trim(QStringView text);
// 1-based position of the first occurrence, 0 when absent.
qsizetype Pos(QStringView pattern, QStringView text);

}  // namespace eph
