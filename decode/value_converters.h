#pragma once
// The converters of the row reader: sexagesimal angles to decimal degrees,
// times written with blanks to hours:minutes:seconds, and ISO date-times
// cut into the run's date and time texts.

#include "decode/analysis_run.h"
#include "model/regional_settings.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>

namespace eph {

// degrees + minutes/60 + seconds/3600 in extended precision, the sign taken
// from the degrees text, written with 12 decimals.
QString DegMinSecToStr(QStringView degrees, QStringView minutes, QStringView seconds, const RegionalSettings& rs);
void AppendDegMinSec(std::u16string& out, QStringView degrees, QStringView minutes, QStringView seconds,
                     const RegionalSettings& rs);

// A sexagesimal angle (markers °, ' and ") turned into decimal degrees; a
// text without ° or ' comes back unchanged. `converted`, when given, says
// which of the two happened.
QString ConvertAngle(QStringView text, const RegionalSettings& rs, bool* converted = nullptr);
// The same, appended to `out`; says whether the angle was converted.
bool AppendAngle(std::u16string& out, QStringView text, const RegionalSettings& rs);
// The angle as tables write it, "+24°31'12.00\"": a sign or none, up to
// nine digits of degrees, of minutes, seconds with their fraction (19
// digits in all), each with its marker and nothing else. Converted in one
// pass with the same arithmetic as AppendAngle; false, nothing written,
// for any other text.
bool AppendMarkedAngle(std::u16string& out, QStringView text, const RegionalSettings& rs);

// Times written with blanks or with fewer than three parts (hours and
// minutes; minutes alone), turned into hours:minutes:seconds without fraction, written into `out`, whose storage
// is reused; the seconds' fraction apart: 0.f for the digits f right after
// the first "." or ",", when the normalised text has hours, minutes and
// seconds (else 0).
void NormaliseTimeInto(QStringView text, QString& out, long double& fraction);

// The usual clock text, "h:mm:ss" with one or two digits to each part and
// an optional fraction ("8:00:12.3456", "8:00:12,3456"), read in one pass: the day's
// fraction and the seconds' fraction, exactly as NormaliseTimeInto then
// StrToClockTime give them, and the length of its "h:mm:ss" part. False for
// any other text, which takes that way.
bool ReadPlainClock(QStringView text, double& clock, long double& fraction, qsizetype& clockLength);

// Julian days, read so that the days between two rows keep the digits
// written: "2459750.512345678" after "2459740.500000000" gives exactly
// 10.012345678, where two readings as reals and a subtraction would leave
// an error in the twelfth decimal.
class JulianDays {
public:
    // Reads the first row's day; a text that is not a Julian day raises
    // the French message of a bad date.
    void SetOrigin(QStringView text, const RegionalSettings& rs);
    // Days since the first row, and the row's calendar date in days since
    // 30 December 1899 (whole days).
    long double Since(QStringView text, const RegionalSettings& rs, double& calendarDay) const;

private:
    struct Exact {
        bool ok = false;
        std::int64_t mantissa = 0;  // value = mantissa x 10^exponent
        int exponent = 0;
    };
    static Exact ReadExact(QStringView text);
    // The usual day, digits with a point and decimals ("2460310.500000000",
    // 18 digits at most): the value Read gives and the exact form ReadExact
    // gives, in one pass. False for any other text, or one outside the
    // days the texts can write.
    static bool ReadPlain(QStringView text, long double& jd, Exact& exact);
    static long double Read(QStringView text, const RegionalSettings& rs);
    long double m_origin = 0;
    Exact m_exact;
};

// Splits an ISO token year-month-dayThh:mm:ss.fff into the run's DateText
// (day/month/year), TimeText (hh:mm:ss) and TimeFraction (0.fff); a token
// without "T" changes none of them.
void SplitDateTime(QStringView token, AnalysisRun& run);

}  // namespace eph
