#pragma once
// The readers tried when none of the four layouts reads a text, in this
// order: Miriade's VOTable, Miriade's text, JPL Horizons' text, then the
// common slips of a copy mended for the four layouts. Private to the
// analysis driver.

#include "decode/analysis_run.h"
#include "decode/service_table.h"
#include "model/regional_settings.h"

#include <optional>

namespace eph {

// Each service's file is recognised by its header lines alone: the first
// lines naming a VOTABLE, a block of comments naming the IMCCE on top, a
// "$$SOE" under Horizons' headings (or a line naming Horizons) among the
// first lines. The readers then read it, or refuse it as that service's.
bool LooksLikeVoTable(const PaneLines& pane);
bool LooksLikeMiriadeCsv(const PaneLines& pane);
bool LooksLikeMiriadeText(const PaneLines& pane);
bool LooksLikeHorizons(const PaneLines& pane);

ServiceRead ReadMiriadeVoTable(const PaneLines& pane);
ServiceRead ReadMiriadeCsv(const PaneLines& pane);
ServiceRead ReadMiriadeText(const PaneLines& pane);
ServiceRead ReadHorizons(const PaneLines& pane);

// A copy of the text with its slips mended, for the four layouts again.
struct MendedText {
    TextLines lines;
    std::vector<int> numbers;  // 1-based line of the user's text, per line
    QStringList notes;         // what was mended, in French
    // When the slips cannot be mended (a column of dates in both orders):
    // why, in one line, and no lines to read.
    QString refusal;
};
// A date as a spreadsheet writes it: 25/12/2024, 25.12.24 or 12-25-2024
// (the day and the month in an order the column decides), or 2024-12-25;
// then nothing, or hours:minutes and perhaps :seconds with decimals, after
// blanks (or a "T" after a date whose year is last). Its numbers, and the
// time's texts as written.
struct SheetDate {
    bool yearFirst = false;
    int year = 0;               // a year of two digits is of this century
    int month = 0, day = 0;     // when the year is first
    int first = 0, second = 0;  // day and month, in an order to decide
    bool hasTime = false;
    int hours = 0;
    QStringView minutes, seconds;  // seconds empty when not written
};
std::optional<SheetDate> ParseSheetDate(QStringView text);
// The date as ISO (2024-12-25T06:00:00), read month first or day first when
// the year is last; empty when the field holds no such date.
QString SpreadsheetDate(QStringView field, bool monthFirst);

// Nothing when no slip was found.
std::optional<MendedText> MendCopySlips(const PaneLines& pane, const RegionalSettings& rs);

}  // namespace eph
