#pragma once
// The working record of one analysis: the lines being read and what the
// header readers and the row reader hand to one another. It lives for one
// analysis; the table it fills (model/acquisition.h) outlives it.

#include "decode/text_lines.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace eph {

// The number of lines of a text as the text pane counts them: a last line
// that is empty is not counted.
inline qsizetype PaneLineCount(const TextLines& lines)
{
    return !lines.isEmpty() && lines.last().isEmpty() ? lines.size() - 1 : lines.size();
}

// The lines of the text pane being analysed, with the pane's count;
// reading past the count gives an empty text.
// A table rebuilt from another form (a service's file, a mended copy) is
// read through the same readers; its lines then carry the numbers of the
// lines they came from, so that every message points into the user's text.
struct PaneLines {
    explicit PaneLines(TextLines& text, const std::vector<int>* sourceLines = nullptr)
        : lines(text), count(PaneLineCount(text)), numbers(sourceLines)
    {
    }
    TextLines& lines;
    qsizetype count;
    const std::vector<int>* numbers;
    QStringView at(qsizetype i) const { return i >= 0 && i < count ? lines[i] : QStringView(); }
    // The 1-based number, in the user's text, of line i.
    int LineNumber(qsizetype i) const
    {
        if (numbers && i >= 0 && i < static_cast<qsizetype>(numbers->size())) return (*numbers)[static_cast<size_t>(i)];
        return static_cast<int>(i) + 1;
    }
};

// How a table's dates are read: calendar dates and times, whose whole days
// and seconds are counted apart from the seconds' fractions, so that t
// keeps the digits written; or Julian days.
enum class DateForm { Calendar, JulianDay };

struct AnalysisRun {
    // Field separator for SplitLine.
    QChar Separator = u' ';
    // Index (0-based) of the next line to read; after a header reader, the
    // first data line.
    int CurrentLine = 0;
    // The current row's date (day/month/year) and time (hours:minutes:
    // seconds) texts, carried from row to row.
    QString DateText;
    QString TimeText;
    // The date as the row wrote it ("2024-12-25"), which DateText was
    // built from, once DateText has been built.
    QString dateTextSource;
    bool dateTextBuilt = false;
    // The seconds' fraction that goes with TimeText (0.5 for ...:00.500),
    // read apart so that the time texts stay whole seconds.
    long double timeFraction = 0;
    // Set by the readers of the services' files: the layouts of the IMCCE
    // page and its tables always write calendar dates and right ascension
    // in hours.
    DateForm dates = DateForm::Calendar;
    bool rightAscensionInDegrees = false;
    // Dates before 15 October 1582 are written in the Julian calendar (as
    // JPL Horizons writes them): the date texts follow it.
    bool julianCalendarBefore1582 = false;
    // A rebuilt table's every line is a row, however short (a two-column
    // VOTable row "2460677.5<TAB>7.26" is one); a pasted table's rows are
    // the lines longer than 16 characters that start with a digit.
    bool anyLengthRows = false;

    // The line of the headings (0-based, -1 when the layout has none) and
    // how many headings it has before the table's capacity cuts them: the
    // rows are checked against it.
    int headingLine = -1;
    int headingCount = 0;
    // The first headings past the table's width, which are not read.
    QStringList headingsBeyond;
    // The first heading that holds a blank between the separators (a
    // spreadsheet's "Ascension droite"), which the splitter cuts in two.
    QString splitHeading;
    // The headings are the heading line's cells between its separators
    // (none holds a blank): a row that disagrees with them may then be cut
    // at its separators alone, keeping an empty cell or a value with a
    // blank under its heading.
    bool headingsAreCells = false;
    // A rebuilt table's columns as the user's file names them ("colonne 5
    // (R.A._(ICRF))"), one per channel, for the messages; empty otherwise.
    QStringList columnLabels;
};

}  // namespace eph
