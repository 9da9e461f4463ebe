#pragma once
// Repairs of badly decoded text: UTF-8 accents read as Windows-1252.

#include "decode/text_lines.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace eph {

// Mends UTF-8 accents that were read as Windows-1252, line by line, until a
// pass changes nothing.
void RepairAccents(TextLines& lines);
// One line mended.
QString RepairLine(QStringView line);

}  // namespace eph
