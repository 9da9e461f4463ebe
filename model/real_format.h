#pragma once
// Real numbers written as text. These two forms decide every digit of the
// numbers in the document that Mesurane reads (day counts, times, angles in
// degrees and radians), so they are exact: the value is rounded from its
// exact binary expansion, halves away from zero, never from a rounded
// intermediate. Usual magnitudes take an integer path (the 64-bit mantissa
// times a power of ten, shifted); the others take to_chars digits, with the
// full expansion asked for only when the guard digits read as an exact half.

#include "model/regional_settings.h"

#include <QString>

#include <string>

namespace eph {

// General format: 15 significant digits, trailing zeros dropped; plain
// notation for 0.0001 <= |v| < 1e15, otherwise "1,5E-5" / "1E15".
QString FloatToStr(long double value, const RegionalSettings& rs);
QString FloatToStr(double value, const RegionalSettings& rs);

// Fixed format with precision 12 and 12 digits: rounded to 12 significant
// digits or 12 decimals, whichever keeps fewer, written with 12 decimals.
QString FloatToStrF(long double value, const RegionalSettings& rs);

// The same forms appended to `out`, so that a table's values are written
// into their channel's text without a string each.
void AppendFloatToStr(std::u16string& out, long double value, const RegionalSettings& rs);
void AppendFloatToStr(std::u16string& out, double value, const RegionalSettings& rs);
void AppendFloatToStrF(std::u16string& out, long double value, const RegionalSettings& rs);

}  // namespace eph
