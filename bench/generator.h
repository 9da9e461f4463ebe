#pragma once
// Realistic ephemeris tables of any size, in each of the four layouts the
// decoder reads, for the benchmarks and the stress tests. The columns are
// those of a real ephemeris: ISO date-time, right ascension in h:m:s,
// declination in ° ' ", distances, magnitude, phase, elongation, light time
// and azimuth (ten in all).

#include "decode/analyse.h"

#include <QString>

namespace eph::bench {

inline constexpr int kGeneratedColumns = 10;

// The whole text, lines ending with LF, as a user would paste or save it.
// Layout::Comma is not generated: decimal points would clash with it. The
// services' files (Miriade's text and VOTable, Horizons' CSV) carry the same
// rows in their own forms.
QString GenerateEphemeris(Layout layout, int rows);

// The semicolon table as a spreadsheet saves it: dates written
// 25/12/2024 00:00, day first.
QString GenerateSpreadsheet(int rows);

}  // namespace eph::bench
