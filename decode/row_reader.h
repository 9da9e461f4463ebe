#pragma once
// The reading of one row's fields into the channels, for the row reader
// (decode/data_rows.cpp): what each channel's heading says to read and what
// a row hands to the next. Private to the decoder.

#include "decode/analysis_run.h"
#include "decode/field_splitter.h"
#include "decode/value_converters.h"
#include "model/acquisition.h"
#include "model/regional_settings.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace eph {

// How a channel's fields are read, decided once per table: the form the
// vocabulary gives its name, then what the table says of its dates and
// right ascension.
enum class Reading { DateTime, JulianDay, Utc, Angle, RightAscension, AsIs, Skip };

// The cells of one row of a service's table, as its reader wrote them:
// taken by the row reader as the fields of a line, without cutting a line.
class CellList {
public:
    std::vector<QStringView> cells;
    qsizetype count() const { return static_cast<qsizetype>(cells.size()); }
    QStringView operator[](qsizetype i) const { return cells[static_cast<size_t>(i)]; }
    // Cell i, or the list error "Index de liste hors limites (i)".
    QStringView at(qsizetype i) const;
};

// One row's fields into the channels, row after row: what each channel's
// heading says to read (dates, times, angles, values as they stand), and
// what a row hands to the next (the date of the day, the last clock time).
class RowReader {
public:
    // For at most `rows` rows, whose values passed on as they stand are
    // views of `text`, which the channels then keep.
    RowReader(Acquisition& acq, AnalysisRun& run, qsizetype rows, const QString& text, const RegionalSettings& rs);
    // Row acq.NbreData from the fields (a FieldList or a CellList); a text
    // that does not convert, or a field missing, leaves with the line and
    // the column in its detail.
    template <class Fields>
    void Read(const Fields& fields, qsizetype fieldCount, int line);
    // Once the rows are read: the run's time text as the last row left it,
    // and the unit of the angles read as degrees.
    void Finish();

private:
    Acquisition& m_acq;
    AnalysisRun& m_run;
    const RegionalSettings& m_rs;
    int m_channels = 0;
    int m_expected = 0;
    Reading m_readings[kChannelCount] = {};
    Tvoie* m_channel[kChannelCount] = {};
    bool m_convertedAngle[kChannelCount] = {};
    // What a decimal number means in a right ascension column, as its unit
    // says: hours ("RA(h)"), degrees ("RA(deg)"), or nothing sure (it is
    // then refused: read as minutes and seconds, 8.5 was a wrong angle).
    enum class DecimalUnit : quint8 { None, Hours, Degrees };
    DecimalUnit m_decimalUnit[kChannelCount] = {};

    // The date of the last row read, in days since 1899, and its text.
    bool m_dateKnown = false;
    double m_lastDate = 0;
    QString m_lastDateText, m_lastDateFormatted;
    // The row whose date text the next rows of the same day share.
    int m_lastDateRow = -1;
    // The last clock text read in one pass, not yet copied into the run's
    // TimeText: a row whose t holds no "T" takes the time last read, as
    // the long way leaves it there.
    QStringView m_pendingTime;
    qsizetype m_clockLength = 0;
    JulianDays m_julianDays;
    // The first row's whole seconds since 1899 and its seconds' fraction.
    long double m_originWhole = 0, m_originFraction = 0;

    Q_ALWAYS_INLINE void ReadChannel(int i, QStringView field, int r);
    void ReadDateTime(Tvoie& v, QStringView field, int r);
    void ReadJulianDay(Tvoie& v, QStringView field, int r);
    // A time or right ascension field: the day's fraction, the seconds'
    // fraction left in the run.
    double ReadClock(QStringView field);
    // A right ascension written as one decimal number ("8.5", "8,25").
    void ReadDecimalRightAscension(int i, QStringView field, int r);
    void SettlePendingTime();
    void WriteDateText(int r);
    void ReserveFromFirstRow();
};

}  // namespace eph
