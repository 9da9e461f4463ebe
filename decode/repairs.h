#pragma once
// Repairs of badly decoded text: NUL characters left by a wide file read
// byte by byte, and UTF-8 accents read as Windows-1252.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace eph {

QString StripNulChars(QStringView text);

// Mends UTF-8 accents that were read as Windows-1252, line by line, until a
// pass changes nothing.
void RepairAccents(QStringList& lines);
// One line mended.
QString RepairLine(QStringView line);

}  // namespace eph
